/*
 * Turns the kernel's text files under /proc into byte counts. ReadMemoryStatus parses the
 * system-wide text first, then adds the address space figures from this process's own status text
 * and its resource limit. Parsing and arithmetic are kept apart from reading, so they also work on
 * text or numbers handed in. A file that cannot be opened reads as empty text, and the values
 * looked up in it count as 0.
 */
#include "platform/memory_status.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <optional>

#include <sys/resource.h>

namespace {

constexpr quint64 kKilobyte = 1024;
/// The user address space of a 64-bit Linux process (47 address bits).
constexpr quint64 kUserAddressSpace = quint64(1) << 47;

/// The value of the line "`name`: <number> kB" in bytes; nothing when there is no such line.
std::optional<quint64> KilobyteField(const QByteArray& text, const QByteArray& name)
{
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != name)
            continue;
        // After "MemFree:   2048 kB" is cut at the colon, the parts are "2048" and "kB"; the unit
        // is not checked, and the result is 2048 * 1024 = 2097152.
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const quint64 value = parts.value(0).toULongLong(&ok);
        return ok ? std::optional(value * kKilobyte) : std::nullopt;
    }
    return std::nullopt;
}

QByteArray ReadAll(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

MemoryStatus ParseMemInfo(const QByteArray& meminfo)
{
    MemoryStatus status;
    status.totalPhys = KilobyteField(meminfo, "MemTotal").value_or(0);
    status.availPhys = KilobyteField(meminfo, "MemAvailable")
                           .value_or(KilobyteField(meminfo, "MemFree").value_or(0));
    // Keeps the unsigned subtraction below from wrapping when the total is missing or smaller.
    status.availPhys = std::min(status.availPhys, status.totalPhys);
    status.totalPageFile = KilobyteField(meminfo, "SwapTotal").value_or(0);
    status.availPageFile =
        std::min(KilobyteField(meminfo, "SwapFree").value_or(0), status.totalPageFile);
    // Guards the division: with 16000 in total and 4000 available, the load is 12000 * 100 / 16000
    // = 75.
    if (status.totalPhys > 0) {
        status.memoryLoad =
            static_cast<int>((status.totalPhys - status.availPhys) * 100 / status.totalPhys);
    }
    return status;
}

void SetVirtualMemory(MemoryStatus& status, quint64 limit, quint64 used)
{
    status.totalVirtual = limit == 0 ? kUserAddressSpace : limit;
    // Use at or above the limit gives 0 instead of wrapping round.
    status.availVirtual = used < status.totalVirtual ? status.totalVirtual - used : 0;
}

MemoryStatus ReadMemoryStatus()
{
    MemoryStatus status = ParseMemInfo(ReadAll("/proc/meminfo"));
    rlimit limit{};
    const bool limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    const quint64 used = KilobyteField(ReadAll("/proc/self/status"), "VmSize").value_or(0);
    SetVirtualMemory(status, limited ? limit.rlim_cur : 0, used);
    return status;
}
