/*
 * Takes the registered databases through one synchronisation with the device and puts the outcome
 * into words. SynchroniseAll makes a SyncAll for the call; its Run opens the device, then checks
 * the partnership, and these two steps fill the device and the list of entries that the loop over
 * the databases needs. Failures travel as result codes and texts in the report, which is then
 * logged and handed back. The functions after the class turn such results into sentences, and the
 * same summary is stored with the partnership.
 */
#include "platform/activesync/sync_all.h"

#include "data_access/data_source_manager.h"
#include "data_access/data_source_services.h"
#include "platform/activesync/activesync_places.h"
#include "platform/activesync/remote_result.h"
#include "platform/activesync/sync_record.h"
#include "platform/clock.h"
#include "platform/registry_profile.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

/// Messages of the data-access library are gathered, never shown: the sync manager has no
/// window to own them.
class GatheredMessages : public VOMessageSink {
public:
    // Show only collects: SyncOne joins these texts into the reason when the data source cannot be
    // opened.
    void Show(const VOMessage& message) override { texts.append(message.text); }
    QStringList texts;
};

/// A password that no keyring holds is not asked for during a synchronisation.
class NoPasswordPrompt : public VOPasswordPrompt {
public:
    std::optional<QString> AskPassword(const QString&) override { return std::nullopt; }
};

// Makes the result of an entry that SyncOne turned down before the engine was called. The device
// database's name is filled in because the log and the summary name a result by it.
DatabaseSyncResult Passed(const SyncDatabaseEntry& entry, qint32 result, const QString& text)
{
    DatabaseSyncResult passed;
    passed.result = result;
    passed.errorText = text;
    passed.deviceDatabase = entry.deviceDatabase;
    return passed;
}

/// The data-access library's account of a failure: its result code, the code's standard
/// message, the engine that failed and the engine's own description.
const QRegularExpression& ProviderReport()
{
    // Group 1 is the standard message and group 2 the engine's description. The dot matches line
    // breaks too, so a description of several lines is taken whole, up to the end of the text.
    static const QRegularExpression report(
        QStringLiteral("error: -?\\d+ \\([0-9A-Fa-f]+\\)\\nmessage: ([^\\n]*)\\nsource: "
                       "[^\\n]*\\ndescription: ?(.*)"),
        QRegularExpression::DotMatchesEverythingOption);
    return report;
}

/// Appends the failures of a synchronisation, whole with the codes the summary leaves out, to
/// the log beside the records, readable by the user alone. A help only: a log that cannot be
/// written changes nothing.
void LogFailures(const SyncAllReport& report)
{
    QStringList lines;
    // A run that stopped early with rapi::kOk, such as one with table synchronisation turned off,
    // has a text as well and is logged like a failure.
    if (!report.errorText.isEmpty())
        lines.append(report.errorText);
    for (const DatabaseSyncReport& database : report.databases) {
        if (!database.result.Succeeded())
            lines.append(QStringLiteral("%1: %2 (result %3)")
                             .arg(database.result.deviceDatabase, database.result.errorText)
                             .arg(database.result.result));
    }
    if (lines.isEmpty())
        return;
    // The entry is put together first and handed over in one write, so its lines stay together in
    // the file. The time stands before the first line only.
    const QByteArray text = (CurrentClock().Now().toUTC().toString(Qt::ISODateWithMs) + u' ' +
                             lines.join(u'\n') + u'\n')
                                .toUtf8();
    // O_APPEND places the write at the end of the file even if another process has added to it
    // meanwhile. The mode 0600 takes effect only when this call creates the file.
    const int file = ::open(QFile::encodeName(SyncLogFile()).constData(),
                            O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(file, text.constData(), text.size());
    ::close(file);
}

// A count of 1 gives "1 record copied to the desktop", a count of 3 "3 records copied to the
// desktop". Callers leave out counts of 0.
QString Plural(int count, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// Holds the state of a single run. The report gathers results as the steps go on, so an object is
// made for one call of Run.
class SyncAll {
public:
    explicit SyncAll(const SyncAllOptions& options)
        : m_options(options)
    {
    }

    SyncAllReport Run()
    {
        // FindDevice has to come first, as CheckPartnership compares the id of the device it
        // opened. When either fails, the report already has its reason, no database is touched and
        // no result is recorded with the partnership.
        if (FindDevice() && CheckPartnership()) {
            // A database that fails does not end the loop; its reason stays in its own result.
            for (const SyncDatabaseEntry& entry : m_entries)
                m_report.databases.append(DatabaseSyncReport{entry, SyncOne(entry)});
            for (const DatabaseSyncReport& database : std::as_const(m_report.databases)) {
                // The last failure decides the result of the whole: outcomes of 0, A, 0, B leave
                // B, and the result stays 0 when none failed.
                if (!database.result.Succeeded())
                    m_report.result = database.result.result;
            }
            // Recorded only after the loop, because the summary has a line for each database.
            m_keys.RecordSyncResult(CurrentClock().Now().toUTC(), m_report.Summary());
        }
        // Logging and notifications follow an early stop too, so a run that failed its checks
        // still leaves its reason in the log.
        LogFailures(m_report);
        RunNotifications();
        return m_report;
    }

private:
    // Returns false so that a step can stop the run in one statement. With rapi::kOk it also stops
    // the run, and the text alone then tells that nothing was done.
    bool Fail(qint32 result, const QString& text)
    {
        m_report.result = result;
        m_report.errorText = text;
        return false;
    }

    bool FindDevice()
    {
        const auto root = ConfiguredDeviceRoot();
        if (!root)
            return Fail(rapi::kNotConnected,
                        QStringLiteral("No device is set up for the desktop."));
        DeviceError error = DeviceError::None;
        m_device = Device::Open(*root, error);
        if (!m_device)
            return Fail(rapi::kNotConnected, DescribeDeviceError(error, *root));
        m_report.deviceName = m_device->Name();
        // An answer that could not be had counts as not connected. The device stays open in
        // m_device in this case, which is why RunNotifications asks about the connection itself.
        if (!m_device->IsConnected(error).value_or(false))
            return Fail(rapi::kNotConnected,
                        rapi::DescribeRemoteError(rapi::kErrorDeviceNotConnected));
        return true;
    }

    bool CheckPartnership()
    {
        const auto partnership = m_keys.CurrentPartnership();
        if (!partnership)
            return Fail(rapi::kFail, QStringLiteral("There is no partnership with a device."));
        // Checked before the list of databases is read, so a device other than the partner never
        // gets as far as SyncOne.
        if (partnership->deviceId != m_device->Id())
            return Fail(rapi::kFail, QStringLiteral("The connected device is not the "
                                                    "partnership's device."));
        // Turned off is a setting, not an error, hence the code kOk along with a reason.
        if (partnership->tableSyncEnabled == false)
            return Fail(rapi::kOk, QStringLiteral("Synchronisation of database tables is turned "
                                                  "off."));
        // No list at all means that it could not be read, which is a failure; an empty list is a
        // valid state and ends with kOk.
        const auto entries = m_keys.SyncDatabases();
        if (!entries)
            return Fail(rapi::kFail, QStringLiteral("The partnership's databases cannot be read."));
        m_entries = *entries;
        if (m_entries.isEmpty())
            return Fail(rapi::kOk, QStringLiteral("No database is synchronised with the device."));
        return true;
    }

    // Checks the registration step by step and calls the engine only when all of it holds. Each
    // check that fails returns its own reason, so the order decides which one the user sees when
    // several apply.
    DatabaseSyncResult SyncOne(const SyncDatabaseEntry& entry)
    {
        if (!entry.IsComplete())
            return Passed(entry, rapi::kFail,
                          QStringLiteral("Its registration lacks a value; it was passed over."));
        TableListError listError = TableListError::None;
        const auto tables = ParseTableList(entry.tables, listError);
        if (!tables)
            return Passed(entry, rapi::kInvalidArgument, DescribeTableListError(listError));
        // The two settings are looked at before the data source is opened, so that a source never
        // set up gets a plain reason instead of the library's messages.
        const RegistryProfile profile(RegistryStore(DesktopHiveFile(DesktopHive::CurrentUser)),
                                      entry.dataSourceKey);
        const QString section = QStringLiteral("DataSources");
        if (profile.GetProfileString(section, QStringLiteral("MasterDbLocator")).isEmpty() ||
            profile.GetProfileString(section, QStringLiteral("MasterDbType")).isEmpty())
            return Passed(entry, rapi::kFail,
                          QStringLiteral("The desktop data source of %1 is not set up.")
                              .arg(entry.dataSourceKey));
        CVOSrcMgr manager;
        GatheredMessages messages;
        NoPasswordPrompt prompt;
        manager.SetProfileFile(DesktopHiveFile(DesktopHive::CurrentUser), entry.dataSourceKey);
        manager.SetMessageSink(&messages);
        manager.SetPasswordPrompt(&prompt);
        manager.SetCreateMissingStored(false);
        // The call needs both variables; what it puts there is not used here.
        CVOSrcMgr::eActionDisposition disposition = CVOSrcMgr::eActionUndetermined;
        CVOSrcMgr::eActionDisposition source = CVOSrcMgr::eActionUndetermined;
        if (!manager.InitDataSrc(disposition, source))
            return Passed(entry, rapi::kFail,
                          manager.IsDataSrcMissing()
                              ? QStringLiteral("The desktop database %1 is not there.")
                                    .arg(manager.GetShownDbName())
                              : messages.texts.join(u'\n'));
        // The data source key may by now lead to another database. The registration keeps the
        // locator in its masked form, so the masked one is compared.
        if (manager.GetMaskedLocator() != entry.desktopDatabase)
            return Passed(entry, rapi::kFail,
                          QStringLiteral("The desktop's data source is no longer the database "
                                         "that was set up for synchronisation; set it up again."));
        // The locator is built from the provider of the opened connection. The record file depends
        // on both the device and the device database, so two databases of one device do not share
        // a record.
        const DatabaseSyncRequest request{
            *m_device,
            entry.deviceDatabase,
            *tables,
            CVOLocator(manager.GetConnection()->GetProvider(), manager.GetDbType()),
            entry.desktopDatabase,
            SyncRecordFile(m_device->Id(), entry.deviceDatabase)};
        // Stays in scope until the engine returns, as the options hold only a pointer to it. It is
        // used when the caller gave no sink.
        ConflictFileSink fileSink;
        SyncOptions options{m_options.conflicts ? m_options.conflicts : &fileSink,
                            m_options.deviceWriteHook, m_options.progress};
        return SynchroniseDatabase(request, options);
    }

    // Runs after failures as well, provided a device was opened and is connected now; it may have
    // been removed during the synchronisation. Otherwise the report's notifications stay without a
    // value.
    void RunNotifications()
    {
        DeviceError error = DeviceError::None;
        if (!m_device || !m_device->IsConnected(error).value_or(false))
            return;
        DeviceProcess process = m_options.hostProgramFolder.isEmpty()
                                    ? DeviceProcess(*m_device)
                                    : DeviceProcess(*m_device, m_options.hostProgramFolder);
        m_report.notifications =
            RunEventNotifications(*m_device, NotificationEvent::SyncEnd, process);
    }

    // A reference, so the caller's options must outlast the run.
    const SyncAllOptions& m_options;
    SyncAllReport m_report;
    PartnershipKeys m_keys;
    // Empty until FindDevice has opened the device; the steps after it rely on it being set.
    std::optional<Device> m_device;
    QList<SyncDatabaseEntry> m_entries;
};

} // namespace

SyncAllReport SynchroniseAll(const SyncAllOptions& options)
{
    SyncAll run(options);
    return run.Run();
}

// "Opening failed: " followed by a report with the description "disk full" becomes "Opening
// failed: disk full."; the report alone becomes "Disk full." Text without such a report comes back
// unchanged, without an added full stop.
QString SyncFailureInWords(const QString& text)
{
    const QRegularExpressionMatch report = ProviderReport().match(text);
    if (!report.hasMatch())
        return text;
    // The engine's own description says more than the code's standard message, which is used only
    // when the description is blank.
    QString words = report.captured(2).trimmed();
    if (words.isEmpty())
        words = report.captured(1).trimmed();
    // The engine's description ends without a full stop.
    if (!words.isEmpty() && !words.endsWith(u'.'))
        words += u'.';
    QString before = text.left(report.capturedStart(0)).trimmed();
    // The colon is taken off because the last line puts one in again.
    if (before.endsWith(u':'))
        before.chop(1);
    if (before.isEmpty() && !words.isEmpty())
        words[0] = words[0].toUpper();
    return before.isEmpty() ? words : before + QStringLiteral(": ") + words;
}

QString SyncLogFile()
{
    return SyncStateFolder() + QStringLiteral("/sync.log");
}

// Two records copied to the desktop and one conflict give the name, a colon, "2 records copied to
// the desktop, 1 conflict: the desktop's record was kept and the device's set aside" and a full
// stop.
QString DescribeDatabaseSync(const DatabaseSyncResult& result)
{
    if (!result.Succeeded())
        return QStringLiteral("%1: not synchronised. %2")
            .arg(result.deviceDatabase, SyncFailureInWords(result.errorText));
    const SyncCounts& counts = result.counts;
    QStringList done;
    if (counts.toDesktop)
        done.append(Plural(counts.toDesktop, QStringLiteral("record copied to the desktop"),
                           QStringLiteral("records copied to the desktop")));
    if (counts.toDevice)
        done.append(Plural(counts.toDevice, QStringLiteral("record copied to the device"),
                           QStringLiteral("records copied to the device")));
    if (counts.deletedOnDesktop)
        done.append(Plural(counts.deletedOnDesktop, QStringLiteral("record deleted on the desktop"),
                           QStringLiteral("records deleted on the desktop")));
    if (counts.deletedOnDevice)
        done.append(Plural(counts.deletedOnDevice, QStringLiteral("record deleted on the device"),
                           QStringLiteral("records deleted on the device")));
    if (counts.conflicts)
        done.append(Plural(counts.conflicts,
                           QStringLiteral("conflict: the desktop's record was kept and the "
                                          "device's set aside"),
                           QStringLiteral("conflicts: the desktop's records were kept and the "
                                          "device's set aside")));
    // A device database made anew, or given a table, changed though no record went across.
    const QString nothing = result.deviceChanged ? QStringLiteral("no records were copied")
                                                 : QStringLiteral("both sides were equal already");
    // Both values go in with one call of arg, so a percent sign and digit in a database's name are
    // not taken for a place to fill.
    QString text = QStringLiteral("%1: %2.").arg(
        result.deviceDatabase, done.isEmpty() ? nothing : done.join(QStringLiteral(", ")));
    for (const QString& notice : result.notices)
        text += u' ' + notice;
    return text;
}

// A reason for the whole run takes the place of the lines for the databases, as none were gone
// through in that case.
QString SyncAllReport::Summary() const
{
    if (!errorText.isEmpty())
        return SyncFailureInWords(errorText);
    QStringList lines;
    for (const DatabaseSyncReport& database : databases)
        lines.append(DescribeDatabaseSync(database.result));
    return lines.join(u'\n');
}

// Looks at the flag and not at success: the engine can fail while writing its record, after the
// desktop's changes were committed.
bool SyncAllReport::DesktopChanged() const
{
    return std::any_of(
        databases.cbegin(), databases.cend(),
        [](const DatabaseSyncReport& database) { return database.result.desktopChanged; });
}
