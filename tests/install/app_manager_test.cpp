// The application manager: its package file, and installs and removals through the real setup
// library on temporary devices, with the device refusing, failing or pulled on the way.

#include "install/app_manager.h"
#include "platform/device/device_process.h"
#include "platform/device/install_location.h"
#include "tests/install/install_fixture.h"
#include "tests/platform/file_step_faults.h"
#include "tests/support/qt_print.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

using installtest::HostPath;
using installtest::kInstallFolder;
using installtest::kProgramFolder;

/// Writes `text` to `path`.
void WriteText(const QString& path, const QByteArray& text)
{
    // QFile does not make missing folders, so the parent is made first; MakePackage relies on this
    // for its "files" folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion leaves only this helper. The calling test goes on with the failure
    // recorded, so later failures in it may just follow from this one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opening with WriteOnly empties an existing file, so the text replaces what was there. The
    // bytes reach the disk when `file` goes out of scope at the end of the function.
    file.write(text);
}

/// A package folder with its ini and two files below "files/".
QString MakePackage(const QByteArray& ini)
{
    // The blanks in the folder name put paths with blanks through every test that reads a package.
    const QString folder = testenv::scratchDir(QStringLiteral("package with blanks"));
    WriteText(folder + QStringLiteral("/cedeviceinstall.ini"), ini);
    WriteText(folder + QStringLiteral("/files/Hourloom.exe"),
              "hourloom-device-stub\nprogram=HourloomCE\n");
    // The install tests compare the installed readme with these 5000 bytes, so size and letter
    // must change together with them.
    WriteText(folder + QStringLiteral("/files/readme.txt"), QByteArray(5000, 'r'));
    return folder + QStringLiteral("/cedeviceinstall.ini");
}

const QByteArray kGoodIni = "; a package\n"
                            "[Package]\n"
                            "Name=Hourloom\n"
                            "SetupLibrary=ZBHLMKQSetupDLL\n"
                            "InstallFolder=\\Program Files\\Hourloom\n"
                            "Source=files\n"
                            "Files=Hourloom.exe, readme.txt\n";

// The good ini has to pass here first, since the refusal cases are this same text with one line
// spoiled.
TEST(CePackageTest, ReadsAWholePackage)
{
    QString error;
    const auto package = ReadCePackage(MakePackage(kGoodIni), error);
    ASSERT_TRUE(package) << error.toStdString();
    EXPECT_EQ(package->name, QStringLiteral("Hourloom"));
    EXPECT_EQ(package->setupLibrary, QStringLiteral("ZBHLMKQSetupDLL"));
    // The ini spells the folder out, while later tests look for files below kInstallFolder; this
    // keeps the two the same.
    EXPECT_EQ(package->installFolder, kInstallFolder);
    // The ini gives "files" relative to itself and the reader returns a longer path. Only its end
    // is compared, as the scratch folder in front is chosen at run time.
    EXPECT_TRUE(package->sourceFolder.endsWith(QStringLiteral("/files")));
    // The list keeps the order of the ini, and the blank after the comma is not part of the second
    // name.
    EXPECT_EQ(package->files,
              (QStringList{QStringLiteral("Hourloom.exe"), QStringLiteral("readme.txt")}));
}

// Each case starts again from the good ini and changes one line, so a refusal can be put down to
// that line alone.
TEST(CePackageTest, RefusesADamagedOrIncompletePackageNamingWhy)
{
    struct Case {
        QByteArray from, to; // replaced in the good ini
        const char* named;   // a piece of the message
    };
    // The last column ties each refusal to its own reason, so a package turned down for something
    // else still fails the test. "HOURLOOM.EXE" next to "Hourloom.exe" has to count as the same
    // file listed twice, because names differing only in case are one name on the device. Under
    // "[Other]" the keys are all still there but outside the package's section, so the name is
    // reported as missing.
    const Case cases[] = {
        {"Name=Hourloom\n", "Name this\n", "line 3"},
        {"Name=Hourloom\n", "", "Name"},
        {"SetupLibrary=ZBHLMKQSetupDLL\n", "SetupLibrary=../lib/evil\n", "not a library name"},
        {"SetupLibrary=ZBHLMKQSetupDLL\n", "SetupLibrary=/tmp/evil\n", "not a library name"},
        {"InstallFolder=\\Program Files\\Hourloom\n", "InstallFolder=Program Files\n", "root"},
        {"Source=files\n", "Source=../files\n", "below"},
        {"Source=files\n", "Source=/etc\n", "below"},
        {"Files=Hourloom.exe, readme.txt\n", "Files=Hourloom.exe, missing.txt\n", "missing.txt"},
        {"Files=Hourloom.exe, readme.txt\n", "Files=Hourloom.exe, HOURLOOM.EXE\n", "twice"},
        {"Files=Hourloom.exe, readme.txt\n", "Files=../files/readme.txt\n", "not a file name"},
        {"Files=Hourloom.exe, readme.txt\n", "", "not a file name"},
        {"[Package]\n", "[Other]\n", "Name"},
    };
    for (const Case& c : cases) {
        QByteArray ini = kGoodIni;
        // A `from` that no longer occurs in the good ini would change nothing. The package would
        // then be read without error and the expectation below would fail, which points to a stale
        // row.
        ini.replace(c.from, c.to);
        QString error;
        EXPECT_FALSE(ReadCePackage(MakePackage(ini), error)) << c.to.toStdString();
        // The message is searched for a piece only, so its wording may change as long as it still
        // names the cause.
        EXPECT_TRUE(error.contains(QLatin1String(c.named))) << error.toStdString();
    }
    QString error;
    // An ini that cannot be opened is refused with a message of its own, apart from the complaints
    // about its contents.
    EXPECT_FALSE(ReadCePackage(QStringLiteral("/nonexistent/cedeviceinstall.ini"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be read")));
}

// Runs each test against a device and a package of its own, since the framework builds a new
// fixture object per test. The context's callbacks write into two lists: refusals and warnings go
// to m_messages, reports of finished work to m_done. Tests read both to check what the user would
// have been told.
class AppManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        const auto package = ReadCePackage(MakePackage(kGoodIni), error);
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty package.
        ASSERT_TRUE(package) << error.toStdString();
        m_package = *package;
        m_context.programFolder = kProgramFolder;
        // The callbacks hold `this`, which is sound because the context is a member and goes away
        // with the fixture. Caption and text are joined with ": ", so a test comparing a whole
        // message has to include the caption.
        m_context.show = [this](const QString& caption, const QString& text) {
            m_messages.append(caption + QStringLiteral(": ") + text);
        };
        m_context.done = [this](const QString& text) { m_done.append(text); };
    }

    bool Exists(const QString& devicePath) const
    {
        // The check follows links, so a link whose target is gone counts as not there.
        return QFileInfo::exists(HostPath(m_device, devicePath));
    }
    /// Every file below the install folder's parent, so stray temporary files show too.
    QStringList ProgramFilesContent() const
    {
        // Folders and hidden entries are listed along with files, but "\Program Files" itself is
        // not. An installed package therefore counts three entries, and a lone empty install
        // folder still counts one.
        QStringList found;
        QDirIterator it(HostPath(m_device, QStringLiteral("\\Program Files")),
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(it.next());
        return found;
    }
    /// Every entry below the install folder's parent by its device path, with the bytes of
    /// each file.
    QMap<QString, QByteArray> ProgramFilesState() const
    {
        // Device paths serve as keys, so two snapshots can be compared entry by entry. The map
        // keeps its keys sorted, which lets a test compare keys() with a list written in order.
        // The path lookup is dereferenced unchecked, as each host path comes from a walk below the
        // device's own file system root.
        QMap<QString, QByteArray> state;
        for (const QString& host : ProgramFilesContent())
            state.insert(*DevicePathOfHost(m_device.FileSystemRoot(), host),
                         testenv::fileBytes(host));
        return state;
    }
    /// The names in the device's registry folder.
    QStringList RegistryEntries() const
    {
        return filefaults::FolderEntries(m_device.Root() + QStringLiteral("/registry"));
    }
    /// Nothing of the package is on the device.
    void ExpectNothingInstalled() const
    {
        // Both halves are needed: files could be gone while the record still names the folder, or
        // the other way round. An empty install folder left behind also fails the first check.
        EXPECT_EQ(ProgramFilesContent(), QStringList());
        EXPECT_FALSE(ReadInstallLocation(m_device).folder);
    }

    Device m_device = installtest::MakeConnectedDevice(QStringLiteral("appmgr"));
    CePackage m_package;
    AppManagerContext m_context;
    QStringList m_messages;
    /// What the application manager said it did.
    QStringList m_done;
};

// Follows one package through its whole life: installed, installed over itself, and removed after
// the program has made a database.
TEST_F(AppManagerTest, InstallsAndRemovesThePackage)
{
    ASSERT_TRUE(InstallPackage(m_package, m_device, m_context))
        << m_messages.join(u'\n').toStdString();
    // The recorded folder is an optional value; when there is no record the comparison simply
    // fails.
    EXPECT_EQ(ReadInstallLocation(m_device).folder, kInstallFolder);
    EXPECT_EQ(
        testenv::fileBytes(HostPath(m_device, kInstallFolder + QStringLiteral("\\readme.txt"))),
        QByteArray(5000, 'r'));
    EXPECT_EQ(ProgramFilesContent().size(), 3); // the folder and its two files

    // Again, over itself.
    ASSERT_TRUE(InstallPackage(m_package, m_device, m_context));
    // Still three entries: the second install replaced the files and left no temporary copies
    // beside them.
    EXPECT_EQ(ProgramFilesContent().size(), 3);

    // The database is not in the package's file list. The removal has to take it all the same, or
    // the install folder would stay and ExpectNothingInstalled would fail.
    installtest::WriteDeviceFile(m_device, kInstallFolder + QStringLiteral("\\hourloom.cdb"), "db");
    ASSERT_TRUE(RemovePackage(m_package, m_device, m_context))
        << m_messages.join(u'\n').toStdString();
    ExpectNothingInstalled();
    // The parent folder is shared with other programs, so it outlives the package.
    EXPECT_TRUE(Exists(QStringLiteral("\\Program Files")));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
    const QString installed =
        QStringLiteral("Hourloom was installed on the device %1 in \\Program Files\\Hourloom.")
            .arg(m_device.Name());
    // Reports come in the order of the work, and an install over an existing one reports just like
    // the first.
    EXPECT_EQ(
        m_done,
        (QStringList{
            installed, installed,
            QStringLiteral("Hourloom was removed from the device %1.").arg(m_device.Name())}));
}

// Goes through the refusals that come before any file is copied. Messages are not cleared in
// between, so each refusal must add exactly one: the first is m_messages[0], and the last, from
// RunAppManager, is m_messages[4].
TEST_F(AppManagerTest, RefusesWithoutAConnectedDeviceOrItsSetupLibrary)
{
    DeviceError error = DeviceError::None;
    ASSERT_TRUE(m_device.SetConnected(false, error));
    EXPECT_FALSE(InstallPackage(m_package, m_device, m_context));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("No device is connected")));
    ExpectNothingInstalled();

    // The device has to be connected again, or the next refusal would be about the connection and
    // not about the library.
    ASSERT_TRUE(m_device.SetConnected(true, error));
    m_package.setupLibrary = QStringLiteral("NoSuchSetupDLL");
    EXPECT_FALSE(InstallPackage(m_package, m_device, m_context));
    ASSERT_EQ(m_messages.size(), 2);
    // The message gives the file name that was tried, which is the ini's library name with ".so"
    // added.
    EXPECT_TRUE(m_messages[1].contains(QStringLiteral("NoSuchSetupDLL.so cannot be loaded")));
    ExpectNothingInstalled();

    // A library without the hooks: the digest library of the program folder.
    m_package.setupLibrary = QStringLiteral("libHashwell");
    EXPECT_FALSE(InstallPackage(m_package, m_device, m_context));
    ASSERT_EQ(m_messages.size(), 3);
    EXPECT_TRUE(m_messages[2].contains(QStringLiteral("lacks one of its hooks")))
        << m_messages[2].toStdString();
    ExpectNothingInstalled();

    // The device's folder gone since it was opened: the message says which folder.
    const QString away = m_device.Root() + QStringLiteral("-away");
    // `m_device` keeps its old root while the folder is moved from under it. The folder goes back
    // before the checks, because ExpectNothingInstalled reads the device's files and would find
    // nothing in a missing folder anyway.
    ASSERT_TRUE(QDir().rename(m_device.Root(), away));
    EXPECT_FALSE(InstallPackage(m_package, m_device, m_context));
    ASSERT_TRUE(QDir().rename(away, m_device.Root()));
    ASSERT_EQ(m_messages.size(), 4);
    EXPECT_TRUE(m_messages[3].endsWith(
        QStringLiteral("There is no device folder at %1.").arg(m_device.Root())))
        << m_messages[3].toStdString();
    ExpectNothingInstalled();
    // And the desktop's device folder gone before the start.
    const testsupport::ScopedEnv gone(kDeviceRootVariable, away);
    // This goes through the program's entry function, with the package's ini as its argument. It
    // finds the device by itself and reports failure as exit code 1.
    EXPECT_EQ(RunAppManager({MakePackage(kGoodIni)}, m_context), 1);
    ASSERT_EQ(m_messages.size(), 5);
    EXPECT_EQ(m_messages[4], QStringLiteral("Windows CE Application Manager: There is no device "
                                            "folder at %1.")
                                 .arg(away));
}

// Each hive is damaged on its own while the other stays good, so a single unreadable hive has to
// be enough to refuse the install.
TEST_F(AppManagerTest, DamagedHivesRefuseTheInstallBeforeAnythingIsWritten)
{
    for (const DeviceHive which : {DeviceHive::LocalMachine, DeviceHive::CurrentUser}) {
        const QString hive = m_device.HiveFile(which);
        // Whether the hive file was there is kept apart from its bytes, so the end of the round
        // can restore either state: write the old bytes back or delete the file.
        const bool existed = QFileInfo::exists(hive);
        const QByteArray kept = testenv::fileBytes(hive);
        // A section header that does not close: a damaged hive, never written over.
        WriteText(hive, "[Software\nnot an entry\n");
        m_messages.clear();
        EXPECT_FALSE(InstallPackage(m_package, m_device, m_context));
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("damaged")))
            << m_messages[0].toStdString();
        ExpectNothingInstalled();
        // The damaged text has to survive byte for byte. Writing a new hive over it would lose
        // whatever could still be rescued from it.
        EXPECT_EQ(testenv::fileBytes(hive), "[Software\nnot an entry\n");
        if (existed)
            WriteText(hive, kept);
        else
            QFile::remove(hive);
    }
    // With both hives restored the install goes through, so the refusals left nothing behind that
    // blocks it.
    EXPECT_TRUE(InstallPackage(m_package, m_device, m_context));
}

// Disconnects the device at each write in turn and expects the install to undo itself. The last
// pull comes at the record, when both files already stand under their final names, and they have
// to go as well.
TEST_F(AppManagerTest, DevicePulledAtAnyStepLeavesNeitherFilesNorTheRecord)
{
    // The writes of an install: the folder, two copies, two renames, the record.
    for (int pullAt = 0; pullAt < 6; ++pullAt) {
        DeviceError error = DeviceError::None;
        // The round before ended with the device pulled, so it is connected again first; otherwise
        // the install would be refused before its first write.
        ASSERT_TRUE(m_device.SetConnected(true, error));
        // Writes are numbered from 0 within an install. With pullAt at 3, the folder (0) and both
        // copies (1 and 2) go through and the first rename is hit.
        m_context.writeHook = [pullAt](const DeviceWrite& write) {
            return write.sequence == pullAt ? DeviceWriteFault::Disconnect : DeviceWriteFault::None;
        };
        m_messages.clear();
        EXPECT_FALSE(InstallPackage(m_package, m_device, m_context)) << pullAt;
        ExpectNothingInstalled();
        // One message per failed install: the failure and the undo are told together.
        ASSERT_EQ(m_messages.size(), 1) << pullAt;
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("taken away again")))
            << m_messages[0].toStdString();
    }
    // None of them said it was installed.
    EXPECT_TRUE(m_done.isEmpty()) << m_done.join(u'\n').toStdString();
    // With nothing pulled, the same install goes through.
    DeviceError error = DeviceError::None;
    ASSERT_TRUE(m_device.SetConnected(true, error));
    // The last hook still holds 5 and would pull the device at the record once more, so it is
    // taken off.
    m_context.writeHook = nullptr;
    EXPECT_TRUE(InstallPackage(m_package, m_device, m_context));
}

// Lets the steps of writing files fail with an I/O error while the device stays connected. Undoing
// a first install means an empty folder; undoing one over an existing package means the old files
// and the old record are back.
TEST_F(AppManagerTest, AFileStepFailingTakesAwayWhatTheInstallCopied)
{
    // A first install, then one over it with new files: each copy, flush and rename failing in
    // turn leaves the device as the install found it.
    for (const bool over : {false, true}) {
        QStringList before = ProgramFilesContent();
        const QString readme = HostPath(m_device, kInstallFolder + QStringLiteral("\\readme.txt"));
        const QByteArray readmeBefore = testenv::fileBytes(readme);
        // New length and new letter, so a readme that was wrongly replaced shows up against the
        // 5000 bytes installed before.
        if (over)
            WriteText(QDir(m_package.sourceFolder).filePath(QStringLiteral("readme.txt")),
                      QByteArray(7000, 'n'));
        bool installed = false;
        // The first function is run with a different step failing each time, and the second checks
        // the outcome after each failure. The final run has no failure in it, which is why
        // `installed` must be true afterwards.
        filefaults::ForEachFailingStep(
            [&] {
                m_messages.clear();
                installed = InstallPackage(m_package, m_device, m_context);
            },
            [&](const filefaults::InjectedFault& fault) {
                EXPECT_FALSE(installed) << over << fault.at;
                ASSERT_EQ(m_messages.size(), 1) << over << fault.at;
                // The message has to say both that the copies were removed and what the system
                // gave as the reason.
                EXPECT_TRUE(m_messages[0].contains(QStringLiteral("taken away again")) &&
                            m_messages[0].contains(qt_error_string(EIO)))
                    << m_messages[0].toStdString();
                if (over) {
                    // The same entries as before means that neither a temporary copy nor a kept
                    // old file was left beside the installed ones.
                    EXPECT_EQ(ProgramFilesContent(), before) << fault.at;
                    EXPECT_EQ(testenv::fileBytes(readme), readmeBefore) << fault.at;
                    EXPECT_EQ(ReadInstallLocation(m_device).folder, kInstallFolder);
                } else {
                    ExpectNothingInstalled();
                }
            },
            EIO);
        ASSERT_TRUE(installed) << m_messages.join(u'\n').toStdString();
        // The final run put the new source in place: 5000 times 'r' in the first round, 7000 times
        // 'n' in the second.
        EXPECT_EQ(testenv::fileBytes(readme), QByteArray(over ? 7000 : 5000, over ? 'n' : 'r'));
        EXPECT_EQ(ProgramFilesContent().size(), 3); // the folder and its two files
    }
}

/// The files an install's message names as left on the device, sorted; none when it names none.
QStringList NamedAsLeft(const QString& message)
{
    // The names stand one to a line between this heading and the sentence about the next
    // installation. Both texts have to match the message's wording, or the names are not found.
    const QString head = QStringLiteral("these files are still on the device:\n\n");
    const qsizetype from = message.indexOf(head);
    if (from < 0)
        return {};
    const qsizetype to = message.indexOf(QStringLiteral("\n\nThe next installation"), from);
    QStringList files = message.mid(from + head.size(), to - from - head.size()).split(u'\n');
    // Sorted so that it can be compared with the test's own sorted list, whatever order the
    // message uses.
    files.sort();
    return files;
}

TEST_F(AppManagerTest, ADeviceTakenAwayMidInstallNamesWhatIsLeftAndTheNextInstallTakesItAway)
{
    // The device's folder taken away before each write to the device and each file step of an
    // install in turn, and put back: the message names exactly what the install could not take
    // away (nothing, at the moments before anything was copied), and the next install or
    // removal leaves the device as a whole install or removal does.
    const QString away = m_device.Root() + QStringLiteral("-away");
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over ? "over an installed package" : "a first install");
        // Each file holds its own name and a version, such as "readme.txt-old" or
        // "readme.txt-new", so the bytes tell which install a file came from.
        const auto setSources = [&](const QByteArray& version) {
            for (const char* name : {"Hourloom.exe", "readme.txt"})
                WriteText(QDir(m_package.sourceFolder).filePath(QLatin1String(name)),
                          QByteArray(name) + version);
        };
        // Runs before any hook is set, so its own install is not disturbed. In the second round it
        // puts the old version on the device and then changes the sources, so the install under
        // test has something to replace.
        const auto prepare = [&] {
            if (over) {
                setSources("-old");
                ASSERT_TRUE(InstallPackage(m_package, m_device, m_context));
            }
            setSources("-new");
        };
        int moments = 0;
        // The number of moments is not known beforehand, so the loop has no bound of its own. It
        // ends at the first install that finishes before its moment number `at` comes.
        for (int at = 1;; ++at) {
            prepare();
            const QMap<QString, QByteArray> before = ProgramFilesState();
            int count = 0;
            bool taken = false;
            // Device writes and file steps share this one counter. With `at` at 3 the first two
            // calls only count, the third moves the folder away, and later calls find the count
            // past `at` and do nothing.
            const auto takeAway = [&] {
                if (++count == at)
                    taken = QDir().rename(m_device.Root(), away);
            };
            m_context.writeHook = [&](const DeviceWrite&) {
                takeAway();
                // The hook itself refuses nothing. Whatever fails afterwards fails because the
                // folder is really gone, as when a device is lifted from its cradle.
                return DeviceWriteFault::None;
            };
            SetFileStepFault([&](FileStep) {
                takeAway();
                // Zero means no error is forced on the step; it runs and meets the missing folder
                // by itself.
                return 0;
            });
            m_messages.clear();
            const bool installed = InstallPackage(m_package, m_device, m_context);
            // Both hooks come off before anything else touches the device. They refer to variables
            // of this round and would also count the steps of the installs that follow.
            SetFileStepFault({});
            m_context.writeHook = nullptr;
            // The install had fewer moments than `at`, so it ran undisturbed and has to have
            // succeeded. Every earlier moment has then been tried.
            if (!taken) {
                EXPECT_TRUE(installed) << m_messages.join(u'\n').toStdString();
                break;
            }
            ++moments;
            // The folder goes back first, since the snapshot and the record below are read from
            // its usual place.
            ASSERT_TRUE(QDir().rename(away, m_device.Root()));
            EXPECT_FALSE(installed) << at;
            ASSERT_FALSE(m_messages.isEmpty()) << at;
            const QString message = m_messages.last();
            QStringList left;
            const QMap<QString, QByteArray> after = ProgramFilesState();
            // An entry counts as left when it is new or when its bytes changed, so an old file
            // already replaced by its new version is included.
            for (auto entry = after.cbegin(); entry != after.cend(); ++entry) {
                if (!before.contains(entry.key()) || before[entry.key()] != entry.value())
                    left.append(entry.key());
            }
            // A folder the install made is named only when nothing inside it is.
            if (left.size() > 1)
                left.removeAll(kInstallFolder);
            left.sort();
            // When nothing was left, both lists are empty, and the check below then wants the
            // message to say that the copies were taken away.
            EXPECT_EQ(NamedAsLeft(message), left) << at << ": " << message.toStdString();
            if (left.isEmpty()) {
                EXPECT_TRUE(message.contains(QStringLiteral("taken away again")))
                    << message.toStdString();
            }
            // Over an installed package the old record must remain; a broken first install must
            // not have made one.
            EXPECT_EQ(ReadInstallLocation(m_device).folder.has_value(), over) << at;

            // The next install or removal takes it away.
            m_messages.clear();
            // The two rounds cover both ways of cleaning up. The removal also gives the next first
            // install an empty device to start from.
            if (over) {
                ASSERT_TRUE(InstallPackage(m_package, m_device, m_context))
                    << m_messages.join(u'\n').toStdString();
                // The list is in the map's sorted order: the folder, then "Hourloom.exe", then
                // "readme.txt". A leftover temporary name would appear here as an extra key.
                EXPECT_EQ(
                    ProgramFilesState().keys(),
                    (QStringList{kInstallFolder, kInstallFolder + QStringLiteral("\\Hourloom.exe"),
                                 kInstallFolder + QStringLiteral("\\readme.txt")}));
                EXPECT_EQ(testenv::fileBytes(
                              HostPath(m_device, kInstallFolder + QStringLiteral("\\readme.txt"))),
                          "readme.txt-new");
            } else {
                ASSERT_TRUE(RemovePackage(m_package, m_device, m_context))
                    << m_messages.join(u'\n').toStdString();
                ExpectNothingInstalled();
            }
            EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
        }
        // The folder, two copies, two renames, the record's check, and the file steps between.
        EXPECT_GT(moments, 10);
    }
}

// Places the leftovers by hand on an installed device, so the clean-up is checked apart from the
// interruption that causes them.
TEST_F(AppManagerTest, WhatAnInterruptedInstallLeftIsTakenAwayByTheNextInstallOrRemoval)
{
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "removal" : "install");
        ASSERT_TRUE(InstallPackage(m_package, m_device, m_context));
        // As an install stopped by a device taken away leaves them: copies under their
        // temporary names, an earlier file kept for the undo, new hive files never placed.
        const QString registry = m_device.Root() + QStringLiteral("/registry/");
        for (const QString& file : {kInstallFolder + QStringLiteral("\\Hourloom.exe.hl-new"),
                                    kInstallFolder + QStringLiteral("\\readme.txt.hl-new"),
                                    kInstallFolder + QStringLiteral("\\Hourloom.exe.hl-old")})
            installtest::WriteDeviceFile(m_device, file, "left");
        // The hive copies end in a random-looking suffix rather than ".ini", which is how the
        // check at the end tells them from the real hives.
        WriteText(registry + QStringLiteral("HKLM.ini.Ab3dE9"), "[left]\n");
        WriteText(registry + QStringLiteral("HKCU.ini.q1W2e3"), "[left]\n");
        m_messages.clear();
        if (remove) {
            ASSERT_TRUE(RemovePackage(m_package, m_device, m_context));
            ExpectNothingInstalled();
        } else {
            ASSERT_TRUE(InstallPackage(m_package, m_device, m_context));
            EXPECT_EQ(ProgramFilesContent().size(), 3); // the folder and its two files
        }
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
        // Just the hives and their lock files may remain, so both placed copies must be gone.
        for (const QString& entry : RegistryEntries())
            EXPECT_TRUE(entry.endsWith(QStringLiteral(".ini")) ||
                        entry.endsWith(QStringLiteral(".lock")))
                << entry.toStdString();
    }
}

// Puts links at places an install writes to, each leading to a folder beside the device. Links in
// the device's own layout make the install refuse; a link under a temporary name is removed and
// the install goes on.
TEST_F(AppManagerTest, NothingIsWrittenThroughALinkThatLeavesTheDevice)
{
    const QString outside = QFileInfo(m_device.Root()).path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString registry = m_device.Root() + QStringLiteral("/registry");
    const QString folder =
        HostPath(m_device, QStringLiteral("\\Program Files")) + QStringLiteral("/Hourloom");
    struct Case {
        const char* name;
        // `link` sets up the state and `unlink` undoes all of it, since the next case starts on
        // the same device.
        std::function<void()> link;
        std::function<void()> unlink;
        const char* refusal; // a piece of the message; none when the install goes through
    };
    const Case cases[] = {
        {"the registry folder",
         [&] {
             // The real folder is moved and linked to, so the registry can still be read through
             // the link. The refusal must come from where the link leads, not from missing data.
             ASSERT_TRUE(QDir().rename(registry, outside + QStringLiteral("/registry")));
             ASSERT_TRUE(QFile::link(outside + QStringLiteral("/registry"), registry));
         },
         [&] {
             // Removing a link deletes the link alone, so the real folder is still outside to be
             // moved back.
             ASSERT_TRUE(QFile::remove(registry));
             ASSERT_TRUE(QDir().rename(outside + QStringLiteral("/registry"), registry));
         },
         "link that leads outside"},
        {"the user hive",
         [&] {
             ASSERT_TRUE(QFile::rename(registry + QStringLiteral("/HKCU.ini"),
                                       outside + QStringLiteral("/HKCU.ini")));
             ASSERT_TRUE(QFile::link(outside + QStringLiteral("/HKCU.ini"),
                                     registry + QStringLiteral("/HKCU.ini")));
         },
         [&] {
             ASSERT_TRUE(QFile::remove(registry + QStringLiteral("/HKCU.ini")));
             ASSERT_TRUE(QFile::rename(outside + QStringLiteral("/HKCU.ini"),
                                       registry + QStringLiteral("/HKCU.ini")));
         },
         "link that leads outside"},
        {"the install folder",
         [&] {
             // The link's target exists and is an ordinary folder, so an install that did not look
             // closer would happily copy into it.
             ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/Hourloom")));
             ASSERT_TRUE(QFile::link(outside + QStringLiteral("/Hourloom"), folder));
         },
         [&] {
             ASSERT_TRUE(QFile::remove(folder));
             ASSERT_TRUE(QDir(outside + QStringLiteral("/Hourloom")).removeRecursively());
         },
         "link outside the device"},
        {"an installed file",
         [&] {
             WriteText(outside + QStringLiteral("/readme.txt"), "host");
             ASSERT_TRUE(QDir().mkpath(folder));
             ASSERT_TRUE(QFile::link(outside + QStringLiteral("/readme.txt"),
                                     folder + QStringLiteral("/readme.txt")));
         },
         [&] {
             ASSERT_TRUE(QDir(folder).removeRecursively());
             ASSERT_TRUE(QFile::remove(outside + QStringLiteral("/readme.txt")));
         },
         "link outside the device"},
        // A temporary name left as a link is taken away, never written through.
        {"a temporary copy",
         [&] {
             // The install copies to this temporary name first. Opening it as it stands would
             // overwrite the host's file with the readme.
             WriteText(outside + QStringLiteral("/readme.txt"), "host");
             ASSERT_TRUE(QDir().mkpath(folder));
             ASSERT_TRUE(QFile::link(outside + QStringLiteral("/readme.txt"),
                                     folder + QStringLiteral("/readme.txt.hl-new")));
         },
         [&] {
             // This is the one case whose install succeeds, so a real removal clears the device
             // instead of taking the link away by hand.
             ASSERT_TRUE(RemovePackage(m_package, m_device, m_context));
             ASSERT_TRUE(QFile::remove(outside + QStringLiteral("/readme.txt")));
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.link();
        // Taken after link(), which itself puts files outside, so just the install's and removal's
        // own effects are compared.
        const QStringList outsideBefore = filefaults::FolderTree(outside);
        m_messages.clear();
        const bool installed = InstallPackage(m_package, m_device, m_context);
        EXPECT_EQ(installed, c.refusal == nullptr) << m_messages.join(u'\n').toStdString();
        if (c.refusal) {
            ASSERT_EQ(m_messages.size(), 1);
            EXPECT_TRUE(
                m_messages[0].contains(QLatin1String(c.refusal)) &&
                m_messages[0].endsWith(QStringLiteral("Nothing was changed on the device.")))
                << m_messages[0].toStdString();
            EXPECT_FALSE(ReadInstallLocation(m_device).folder);
            // A removal has to refuse the same links, or it would delete files outside the device.
            EXPECT_FALSE(RemovePackage(m_package, m_device, m_context));
        }
        // Nothing outside the device was made or changed.
        EXPECT_EQ(filefaults::FolderTree(outside), outsideBefore);
        c.unlink();
        ExpectNothingInstalled();
    }
}

// The library's removal hook runs before any file is deleted, so its refusal has to leave the
// whole package working.
TEST_F(AppManagerTest, ARemovalTheSetupLibraryStopsLeavesEverything)
{
    ASSERT_TRUE(InstallPackage(m_package, m_device, m_context));
    const QString database = kInstallFolder + QStringLiteral("\\hourloom.cdb");
    installtest::WriteDeviceFile(m_device, database, "records");
    // Another process holds the lock, as a running program would. Ready() is checked first because
    // without the lock in place the removal would go through.
    installtest::Probe holder({QStringLiteral("lock"), HostPath(m_device, database)});
    ASSERT_TRUE(holder.Ready());

    // Drops the report of the install above, so any entry found afterwards comes from the removal.
    m_done.clear();
    EXPECT_FALSE(RemovePackage(m_package, m_device, m_context));
    EXPECT_TRUE(m_done.isEmpty()) << m_done.join(u'\n').toStdString();
    // Two messages are expected. The setup library's own comes first and is compared in full; for
    // the second its presence is enough.
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages[0], QStringLiteral("Uninstall Init: Failed to clean up database file. "
                                            "Please soft-reset your device and try again."));
    EXPECT_TRUE(Exists(database));
    EXPECT_TRUE(Exists(kInstallFolder + QStringLiteral("\\Hourloom.exe")));
    EXPECT_EQ(ReadInstallLocation(m_device).folder, kInstallFolder);
}

} // namespace
