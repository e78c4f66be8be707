#pragma once

// What the fuzz targets share: a home of their own, so that nothing a target reaches can write
// into the user's home or settings, and small helpers to take choices from the input.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

/// Points HOME and the XDG folders at a new folder that lives as long as the process.
inline void UsePrivateHome()
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/hourloom-fuzz-XXXXXX"));
    const QByteArray path = home.path().toLocal8Bit();
    setenv("HOME", path.constData(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (path + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (path + "/cache").constData(), 1);
}

/// The input's bytes after the first `skip`, empty when it is shorter.
inline QByteArray Rest(const std::uint8_t* data, std::size_t size, std::size_t skip)
{
    if (size <= skip) {
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(data + skip),
                      static_cast<qsizetype>(size - skip));
}

/// Ends the run as a finding, saying which check failed: libFuzzer keeps the input that got
/// here.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

} // namespace fuzz
