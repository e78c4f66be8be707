/*
 * Drives RemoteApi, a session-based set of remote registry, file and process calls, against a
 * simulated device whose file system is a folder on the host. The fixture installs a device and
 * opens the session in SetUp, so each test starts connected. Registry calls return their error
 * number directly, while file and process calls return a plain success or failure and leave the
 * number in CeGetLastError, which has to be read before the next call. Results are checked from
 * the other side too, through the host folder or the device's own hives.
 */
#include "platform/activesync/remote_api.h"
#include "platform/activesync/remote_result.h"
#include "tests/platform/activesync/sync_fixture.h"
#include "tests/platform/device/device_fixture.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

using synctest::kInstallFolder;

class RemoteApiTest : public testing::Test {
protected:
    RemoteApiTest()
        : m_device(synctest::MakeInstalledDevice(QStringLiteral("remote")))
        , m_hostFolder(devicetest::MakeProbeFolder())
        , m_api(m_device.Root(), m_hostFolder)
    {
    }

    // Done here and not in the constructor, where the ASSERT macros cannot be used. A failure here
    // also keeps the test body from running.
    void SetUp() override { ASSERT_EQ(m_api.CeRapiInit(), rapi::kOk); }

    void Disconnect()
    {
        DeviceError error = DeviceError::None;
        ASSERT_TRUE(m_device.SetConnected(false, error));
    }

    // Gives the host's path for a file on the device, going round the API under test. The relative
    // path uses forward slashes and the exact letter case, since the host's file system may tell
    // cases apart.
    QString Host(const QString& relative) const
    {
        return m_device.FileSystemRoot() + u'/' + relative;
    }

    Device m_device;
    QString m_hostFolder;
    // Declared last because it is built from the two members above.
    RemoteApi m_api;
};

/// Each call of the API, made on the session, reduced to its error number.
const std::vector<std::pair<const char*, std::function<quint32(RemoteApi&)>>>& EveryCall()
{
    // One entry for each call under test, with the two ways of reporting an error brought to one
    // number, 0 for success. A call added to the API needs an entry here to be covered by the
    // tests for a lost device and a closed session.
    static const std::vector<std::pair<const char*, std::function<quint32(RemoteApi&)>>> calls{
        {"CeRegOpenKeyEx",
         [](RemoteApi& api) {
             RemoteKey key = 0;
             return static_cast<quint32>(
                 api.CeRegOpenKeyEx(DeviceHive::LocalMachine, QStringLiteral("System"), key));
         }},
        {"CeRegCreateKeyEx",
         [](RemoteApi& api) {
             RemoteKey key = 0;
             return static_cast<quint32>(
                 api.CeRegCreateKeyEx(DeviceHive::CurrentUser, QStringLiteral("New"), key));
         }},
        {"CeRegQueryValueEx",
         [](RemoteApi& api) {
             RegistryValue value;
             // No key was opened, so handle 1 is not valid. The tests still expect the connection
             // or session error, which means those checks must come before the look at the handle.
             return static_cast<quint32>(api.CeRegQueryValueEx(1, QString(), value));
         }},
        {"CeRegDeleteKey",
         [](RemoteApi& api) {
             return static_cast<quint32>(
                 api.CeRegDeleteKey(DeviceHive::LocalMachine, QStringLiteral("System")));
         }},
        {"CeGetFileAttributes",
         [](RemoteApi& api) {
             return api.CeGetFileAttributes(QStringLiteral("\\Windows")) ==
                            rapi::kInvalidFileAttributes
                        ? api.CeGetLastError()
                        : 0u;
         }},
        {"CeDeleteFile",
         [](RemoteApi& api) {
             return api.CeDeleteFile(QStringLiteral("\\Windows\\adosync.dll"))
                        ? 0u
                        : api.CeGetLastError();
         }},
        {"CeCreateDirectory",
         [](RemoteApi& api) {
             return api.CeCreateDirectory(QStringLiteral("\\New")) ? 0u : api.CeGetLastError();
         }},
        {"CeFindAllFiles",
         [](RemoteApi& api) {
             QList<RemoteFindData> found;
             return api.CeFindAllFiles(QStringLiteral("\\*"), found) ? 0u : api.CeGetLastError();
         }},
        {"CeCreateProcess",
         [](RemoteApi& api) {
             return api.CeCreateProcess(kInstallFolder + QStringLiteral("\\Hourloom.exe"),
                                        QStringLiteral("-syncend"))
                        ? 0u
                        : api.CeGetLastError();
         }},
    };
    return calls;
}

TEST_F(RemoteApiTest, EveryCallFailsWhileTheDeviceIsNotConnected)
{
    // The session is already open at this point, so this is a device lost in the middle of a
    // session and not a failed start.
    Disconnect();
    for (const auto& [name, call] : EveryCall())
        EXPECT_EQ(call(m_api), rapi::kErrorDeviceNotConnected) << name;
    EXPECT_EQ(m_api.CeRapiInit(), rapi::kNotConnected);
    // The failed calls must also have had no effect: the file to delete is still there and the
    // folder to create is not.
    EXPECT_TRUE(QFile::exists(Host(QStringLiteral("Windows/adosync.dll"))));
    EXPECT_FALSE(QFileInfo::exists(Host(QStringLiteral("New"))));
}

TEST_F(RemoteApiTest, EveryCallFailsOutsideASession)
{
    // The device stays connected here, so the error differs from the one for a lost device.
    m_api.CeRapiUninit();
    for (const auto& [name, call] : EveryCall())
        EXPECT_EQ(call(m_api), rapi::kErrorNotReady) << name;
}

TEST_F(RemoteApiTest, NoDeviceAtAllIsNotConnected)
{
    // The folder exists but no device was ever made in it.
    RemoteApi none(testenv::scratchDir(QStringLiteral("no-device")));
    EXPECT_EQ(none.CeRapiInit(), rapi::kNotConnected);
    RemoteApi configured; // no device set up for the desktop
    EXPECT_EQ(configured.CeRapiInit(), rapi::kNotConnected);
}

TEST_F(RemoteApiTest, ReadsTheInstallLocationAsTheRemoteRegistryDoes)
{
    RemoteKey key = 0;
    ASSERT_EQ(m_api.CeRegOpenKeyEx(DeviceHive::LocalMachine,
                                   QStringLiteral("Software\\Quillbrook\\HourloomKQ\\ZBHLMKQSetup"),
                                   key),
              0);
    RegistryValue value;
    // Room for two UTF-16 characters only. The call must refuse and put the size it needs into the
    // same variable.
    quint32 bytes = 4;
    EXPECT_EQ(m_api.CeRegQueryValueEx(key, QStringLiteral("InstallLocation"), value, &bytes),
              static_cast<long>(rapi::kErrorMoreData));
    // Two bytes for each character plus the closing null: a path of 23 characters needs (23 + 1) *
    // 2 = 48 bytes.
    EXPECT_EQ(bytes, static_cast<quint32>((kInstallFolder.size() + 1) * 2));
    // The variable is both input and output, so the room has to be set again before the second
    // try.
    bytes = 2048;
    ASSERT_EQ(m_api.CeRegQueryValueEx(key, QStringLiteral("InstallLocation"), value, &bytes), 0);
    EXPECT_EQ(std::get<QString>(value), kInstallFolder);
    EXPECT_EQ(m_api.CeRegQueryValueEx(key, QStringLiteral("Missing"), value),
              static_cast<long>(rapi::kErrorFileNotFound));
    EXPECT_EQ(m_api.CeRegCloseKey(key), 0);
    // A closed handle is refused even though the value itself still exists.
    EXPECT_EQ(m_api.CeRegQueryValueEx(key, QStringLiteral("InstallLocation"), value),
              static_cast<long>(rapi::kErrorInvalidHandle));
    EXPECT_EQ(m_api.CeRegOpenKeyEx(DeviceHive::LocalMachine, QStringLiteral("Software\\None"), key),
              static_cast<long>(rapi::kErrorFileNotFound));
}

TEST_F(RemoteApiTest, WritesAndListsKeysOfTheDevicesHives)
{
    RemoteKey key = 0;
    bool created = false;
    ASSERT_EQ(m_api.CeRegCreateKeyEx(DeviceHive::CurrentUser, QStringLiteral("Software\\Test\\B"),
                                     key, &created),
              0);
    EXPECT_TRUE(created);
    EXPECT_EQ(m_api.CeRegSetValueEx(key, QStringLiteral("Count"), quint32(3)), 0);
    RemoteKey parent = 0;
    ASSERT_EQ(m_api.CeRegCreateKeyEx(DeviceHive::CurrentUser, QStringLiteral("Software\\Test\\a"),
                                     parent),
              0);
    // Opened one level up, because the enumeration gives the direct children of a key.
    ASSERT_EQ(
        m_api.CeRegOpenKeyEx(DeviceHive::CurrentUser, QStringLiteral("Software\\Test"), parent), 0);
    QStringList names;
    QString name;
    for (quint32 i = 0; m_api.CeRegEnumKeyEx(parent, i, name) == 0; ++i)
        names.append(name);
    // The loop ends on any error, so this makes sure that it ended because the keys ran out.
    EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorNoMoreItems);
    // B was created first, and a plain comparison of character codes would also put it first, so
    // this order shows sorting without regard to case.
    EXPECT_EQ(names, QStringList({QStringLiteral("a"), QStringLiteral("B")}));
    // Read from the device's hive while the remote key is still open: a write does not wait for
    // the key to be closed.
    EXPECT_EQ(m_device.Hive(DeviceHive::CurrentUser)
                  .ReadDword(RegistryPath::Parse(u"Software\\Test\\B"), QStringLiteral("Count")),
              3u);
    EXPECT_EQ(m_api.CeRegDeleteValue(key, QStringLiteral("Count")), 0);
    // The key still has a and B beneath it, and the whole branch goes in one call.
    EXPECT_EQ(m_api.CeRegDeleteKey(DeviceHive::CurrentUser, QStringLiteral("Software\\Test")), 0);
    EXPECT_FALSE(
        m_device.Hive(DeviceHive::CurrentUser).KeyExists(RegistryPath::Parse(u"Software\\Test")));
}

TEST_F(RemoteApiTest, DeletingADatabaseTakesItsCompanionsWithIt)
{
    const QString folder = Host(QStringLiteral("Program Files/Hourloom/"));
    for (const char* name : {"hourloom.cdb", "hourloom.cdb-wal", "hourloom.cdb-shm", "notes.txt"}) {
        QFile file(folder + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The name in capitals finds the file in small letters. Its -wal and -shm files, where SQLite
    // keeps changes and shared state, go with it, since a leftover log could be taken for part of
    // a new database of that name.
    EXPECT_TRUE(m_api.CeDeleteFile(kInstallFolder + QStringLiteral("\\HOURLOOM.CDB")));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList({QStringLiteral("Hourloom.exe"), QStringLiteral("notes.txt")}));
    EXPECT_FALSE(m_api.CeDeleteFile(kInstallFolder + QStringLiteral("\\hourloom.cdb")));
    EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorFileNotFound);
    // A folder is refused with its own error and is not removed.
    EXPECT_FALSE(m_api.CeDeleteFile(kInstallFolder));
    EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorAccessDenied);
}

TEST_F(RemoteApiTest, PathsNeverLeaveTheDevice)
{
    const QString outside =
        testenv::scratchDir(QStringLiteral("outside")) + QStringLiteral("/x.txt");
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A link inside the device's file system that points to a folder outside it.
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), Host(QStringLiteral("out"))));
    // Four ways out: a full host path, more ".." steps than the path has folders, a drive letter,
    // and the link made above. Each must be refused as a bad path and not merely reported as not
    // found, which would mean it had been looked up.
    for (const QString& path :
         {m_device.FileSystemRoot() + QStringLiteral("/Windows/adosync.dll"),
          QStringLiteral("\\Windows\\..\\..\\device.ini"),
          QStringLiteral("C:\\Windows\\adosync.dll"), QStringLiteral("\\out\\x.txt")}) {
        EXPECT_FALSE(m_api.CeDeleteFile(path)) << path.toStdString();
        EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorBadPathName) << path.toStdString();
    }
    EXPECT_TRUE(QFile::exists(outside));
    QList<RemoteFindData> found;
    ASSERT_TRUE(m_api.CeFindAllFiles(QStringLiteral("\\*"), found));
    // The link is left out of listings as well, so a caller never learns a name that it could not
    // use.
    for (const RemoteFindData& entry : found)
        EXPECT_NE(entry.fileName, QStringLiteral("out"));
}

TEST_F(RemoteApiTest, FoldersAndFilesAsTheRemoteFileCallsHaveThem)
{
    EXPECT_EQ(m_api.CeGetFileAttributes(QStringLiteral("\\windows")),
              rapi::kFileAttributeDirectory);
    EXPECT_EQ(m_api.CeGetFileAttributes(QStringLiteral("\\Windows\\none.dll")),
              rapi::kInvalidFileAttributes);
    EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorFileNotFound);
    // Only the last folder of a path is created, so a missing parent is an error.
    EXPECT_FALSE(m_api.CeCreateDirectory(QStringLiteral("\\A\\B")));
    EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorPathNotFound);
    ASSERT_TRUE(m_api.CeCreateDirectory(QStringLiteral("\\A")));
    // Differs from the existing folder only in case, which makes it the same name on the device.
    EXPECT_FALSE(m_api.CeCreateDirectory(QStringLiteral("\\a")));
    EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorAlreadyExists);
    // The last argument forbids overwriting. The first copy succeeds because the target is new,
    // and the same call again fails.
    ASSERT_TRUE(m_api.CeCopyFile(QStringLiteral("\\Windows\\adosync.dll"),
                                 QStringLiteral("\\A\\copy.dll"), true));
    EXPECT_FALSE(m_api.CeCopyFile(QStringLiteral("\\Windows\\adosync.dll"),
                                  QStringLiteral("\\A\\copy.dll"), true));
    EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorFileExists);
    // A move onto an existing file has a different error from a copy, so the two are not
    // interchangeable for callers.
    EXPECT_FALSE(m_api.CeMoveFile(QStringLiteral("\\Windows\\adosync.dll"),
                                  QStringLiteral("\\A\\copy.dll")));
    EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorAlreadyExists);
    EXPECT_FALSE(m_api.CeRemoveDirectory(QStringLiteral("\\A")));
    EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorDirNotEmpty);
    // Moving the only file out empties the folder, which is what lets the removal below succeed.
    ASSERT_TRUE(m_api.CeMoveFile(QStringLiteral("\\A\\copy.dll"), QStringLiteral("\\moved.dll")));
    EXPECT_TRUE(m_api.CeRemoveDirectory(QStringLiteral("\\A")));
    QList<RemoteFindData> found;
    // Folder and pattern are both in another letter case than the names found. The list is
    // compared in order, so sorting counts too.
    ASSERT_TRUE(m_api.CeFindAllFiles(QStringLiteral("\\WINDOWS\\ms*.DLL"), found));
    QStringList names;
    for (const RemoteFindData& entry : found)
        names.append(entry.fileName);
    EXPECT_EQ(names, QStringList({QStringLiteral("msdadc.dll"), QStringLiteral("msdaer.dll"),
                                  QStringLiteral("msdaosp.dll")}));
}

TEST_F(RemoteApiTest, StartsOnlyDevicePrograms)
{
    RemoteProcessInformation information;
    ASSERT_TRUE(m_api.CeCreateProcess(kInstallFolder + QStringLiteral("\\Hourloom.exe"),
                                      QStringLiteral("-regadosync"), &information));
    EXPECT_GT(information.processId, 0);
    // The program runs as a process of its own, so its line has to be waited for. The line holds
    // the device's path of the program, not the host's, then a bar and the arguments.
    EXPECT_EQ(devicetest::WaitForProbeLines(m_device, 1),
              QStringList{kInstallFolder + QStringLiteral("\\Hourloom.exe|-regadosync")});
    // An existing file that is not a program has an error of its own, apart from the one for a
    // missing file.
    EXPECT_FALSE(m_api.CeCreateProcess(QStringLiteral("\\Windows\\adosync.dll"), QString()));
    EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorBadExeFormat);
    EXPECT_FALSE(m_api.CeCreateProcess(QStringLiteral("\\Windows\\none.exe"), QString()));
    EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorFileNotFound);
    // A Unix host has this shell, yet the answer is that there is no such file: a program is
    // looked for on the device and not on the host.
    EXPECT_FALSE(m_api.CeCreateProcess(QStringLiteral("/bin/sh"), QStringLiteral("-c id")));
    EXPECT_EQ(m_api.CeGetLastError(), rapi::kErrorFileNotFound);
}

} // namespace
