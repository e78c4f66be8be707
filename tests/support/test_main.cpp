/*
 * Runs a test program inside a temporary home of its own. The folders and locale variables must be
 * set before QApplication is built, since Qt reads its environment while starting. The exit code
 * is the GoogleTest result, or 2 when no temporary folder could be made.
 */
#include "tests/support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>

namespace testenv::detail {
QTemporaryDir*& rootDir();
}

namespace {

void setPrivateFolder(const char* variable, const QString& path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(variable, QFile::encodeName(path));
}

} // namespace

int main(int argc, char** argv)
{
    auto root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/hourloom-test-XXXXXX");
    if (!root->isValid()) {
        return 2;
    }
    testenv::detail::rootDir() = root.get();
    const QDir dir(root->path());
    setPrivateFolder("HOME", dir.filePath("home"));
    setPrivateFolder("XDG_CONFIG_HOME", dir.filePath("home/.config"));
    setPrivateFolder("XDG_DATA_HOME", dir.filePath("home/.local/share"));
    setPrivateFolder("XDG_CACHE_HOME", dir.filePath("home/.cache"));
    setPrivateFolder("XDG_STATE_HOME", dir.filePath("home/.local/state"));
    setPrivateFolder("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    // The report view keeps its file below TEMP and removes it when it goes: each test program
    // has a folder of its own, so that none removes another's.
    setPrivateFolder("TEMP", dir.filePath("temp"));
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    // A platform named by the caller is kept; otherwise the tests run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication app(argc, argv);
    // On Unix, QApplication adopts the environment's locale, so the numeric one is set again only
    // after it exists.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Cleared while the folder still exists; root is declared before app, so the folder goes last.
    testenv::detail::rootDir() = nullptr;
    return result;
}
