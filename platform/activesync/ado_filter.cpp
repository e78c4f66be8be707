#include "platform/activesync/ado_filter.h"

#include "data_access/connection.h"
#include "data_access/database_identity.h"
#include "data_access/sqlite_handle.h"
#include "platform/activesync/activesync_places.h"
#include "platform/activesync/device_database.h"
#include "platform/activesync/durable_file.h"
#include "platform/activesync/partnership.h"
#include "platform/activesync/remote_result.h"
#include "platform/activesync/sqlite_rows.h"
#include "platform/activesync/sync_engine.h"
#include "platform/activesync/sync_record.h"
#include "platform/clock.h"
#include "platform/device/handheld_instance.h"
#include "platform/private_files.h"

#include <QDateTime>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

class DeviceCopy {
public:
    DeviceCopy(const DesktopToDeviceRequest& request, const DesktopToDeviceOptions& options,
               QString& errorText)
        : m_request(request)
        , m_options(options)
        , m_errorText(errorText)
        , m_locator(request.desktop)
    {
    }

    qint32 Run()
    {
        m_errorText.clear();
        if (OpenDevice() && CheckTarget() && LockDevice() && Copy() && Register())
            return rapi::kOk;
        return m_result;
    }

private:
    bool Fail(qint32 result, const QString& text)
    {
        m_result = result;
        m_errorText = text;
        return false;
    }

    void Step(const QString& text)
    {
        if (m_options.progress)
            m_options.progress(text);
    }

    bool OpenDevice()
    {
        Step(QStringLiteral("Checking the device..."));
        const auto root = ConfiguredDeviceRoot();
        DeviceError error = DeviceError::None;
        m_device = root ? Device::Open(*root, error) : std::nullopt;
        if (!m_device || !m_device->IsConnected(error).value_or(false))
            return Fail(rapi::kNotConnected,
                        rapi::DescribeRemoteError(rapi::kErrorDeviceNotConnected));
        TableListError listError = TableListError::None;
        const auto tables = ParseTableList(m_request.tableList, listError);
        if (!tables)
            return Fail(rapi::kInvalidArgument, DescribeTableListError(listError));
        m_tables = *tables;
        m_gate = std::make_unique<DeviceWriteGate>(*m_device, m_options.deviceWriteHook);
        return true;
    }

    bool CheckTarget()
    {
        DatabaseFilesResult mapped;
        if (!DeviceDatabase::InFolder(*m_device, m_request.deviceDatabase, mapped))
            return Fail(rapi::ResultFromError(mapped.error), mapped.text);
        if (!m_request.overwrite && AnyDatabaseFileExists(*m_device, m_request.deviceDatabase))
            return Fail(rapi::ResultFromError(rapi::kErrorFileExists),
                        QStringLiteral("%1 exists already.").arg(m_request.deviceDatabase));
        return true;
    }

    bool LockDevice()
    {
        m_syncLock = LockDeviceForSync(*m_device);
        if (!m_syncLock)
            return Fail(rapi::ResultFromError(rapi::kErrorSharingViolation),
                        QStringLiteral("A synchronisation of the device is running."));
        m_instanceLock = LockOutHandheldProgram(*m_device);
        if (!m_instanceLock)
            return Fail(rapi::kAccessDeniedResult,
                        QStringLiteral("Hourloom is running on the device."));
        return true;
    }

    using RowsOfRecord = SyncRecordTable;

    /// Copies the desktop's rows into the new device database, taking their digests for the
    /// record on the way.
    bool Copy()
    {
        Step(QStringLiteral("Copying the desktop database to the device..."));
        CVOConnection desktop(m_locator);
        if (!desktop.Connect())
            return Fail(rapi::kFail, desktop.GetLastErrorInfo());
        // The record names both databases by their identities. A desktop that cannot be given
        // one now (another program holds it, a read-only file) is copied all the same: the
        // first synchronisation gives it one (sync_identity.h).
        QString identityError;
        m_desktopId = DatabaseIdentityOf(desktop, identityError).value_or(QString());
        DeviceDatabaseBuilder builder(*m_device, m_request.deviceDatabase, *m_gate);
        if (!builder.Begin())
            return FailBuilder(builder);
        m_deviceId = builder.Identity();
        for (const SyncTable& table : std::as_const(m_tables))
            m_record.tables.append(SyncRecordTable{table.name, table.fields, {}, {}});
        // An embedded desktop database is read and copied straight through SQLite, each value
        // going across as SQLite holds it; a server's rows go through the data-access library.
        sqlite3* direct = SQLiteHandleOf(desktop);
        if (!direct)
            return CopyEachTable(builder, [&](const SyncTable& table, RowsOfRecord& recorded) {
                return CopyThroughLibrary(desktop, builder, table, recorded);
            });
        // Under the desktop's write lock no other program's commit can come between two reads
        // of it, so the rows copied and the rows digested are the same rows even when they are
        // read through two connections at once. A desktop that cannot be locked (a read-only
        // file) is read once, each row copied and digested in turn.
        WriteLockTransaction locked(desktop);
        QString lockError;
        if (!locked.Begin(lockError))
            return CopyEachTable(builder, [&](const SyncTable& table, RowsOfRecord& recorded) {
                return CopyDirectly(direct, builder, table, recorded);
            });
        return CopyInBulk(direct, builder);
    }

    template <typename CopyTable>
    bool CopyEachTable(DeviceDatabaseBuilder& builder, const CopyTable& copy)
    {
        for (qsizetype i = 0; i < m_tables.size(); ++i) {
            if (!builder.AddTable(m_tables[i]))
                return FailBuilder(builder);
            if (!copy(m_tables[i], m_record.tables[i]))
                return false;
        }
        return (builder.Finish() && builder.Place()) || FailBuilder(builder);
    }

    /// SQLite copies each table itself, the desktop's file attached to the new database's
    /// connection, while the rows' digests are taken on a thread of their own through the
    /// desktop's connection: the two connections share nothing, and the desktop's is not
    /// touched by this thread meanwhile. With every row read, that thread also makes the
    /// record and writes it beside its place, forced to the disk; it takes its place once the
    /// device database has taken its own (Register).
    bool CopyInBulk(sqlite3* desktop, DeviceDatabaseBuilder& builder)
    {
        const qsizetype count = m_tables.size();
        std::vector<QString> readErrors(static_cast<size_t>(count));
        RowDigester& digester = m_digester;
        SyncRecord& record = m_record;
        const QList<SyncTable>& tables = m_tables;
        if (m_request.synchronise)
            StartRecord();
        std::jthread digests([&] {
            for (qsizetype i = 0; i < count; ++i) {
                RowsOfRecord& rows = record.tables[i];
                if (!ScanSQLiteTable(
                        desktop, tables[i], digester,
                        [&rows](const QString& key, sqlite3_stmt*, const RowDigest& digest) {
                            rows.Add(key, digest);
                            return true;
                        },
                        readErrors[static_cast<size_t>(i)]))
                    return;
            }
            if (m_recordDraft)
                WriteRecord();
        });
        const QString source = QString::fromUtf8(sqlite3_db_filename(desktop, "main"));
        bool copied = AttachDesktop(builder, source);
        for (qsizetype i = 0; copied && i < count; ++i)
            copied = builder.AddTable(m_tables[i]) && CopyTable(builder, m_tables[i]);
        copied = copied && builder.Finish();
        digests.join();
        // A desktop that cannot be read through is the failure, whatever else failed with it.
        for (const QString& error : readErrors) {
            if (!error.isEmpty())
                return Fail(rapi::kFail, error);
        }
        if (!copied)
            return m_errorText.isEmpty() ? FailBuilder(builder) : false;
        if (!builder.Place())
            return FailBuilder(builder);
        // The disk takes the old database's space back while the copy is registered.
        m_replacedFileCloser = std::jthread([file = builder.TakeReplacedFile()] {
            if (file >= 0)
                ::close(file);
        });
        return true;
    }

    bool AttachDesktop(DeviceDatabaseBuilder& builder, const QString& source)
    {
        SQLiteRowStatement attach(SQLiteHandleOf(builder.Connection()),
                                  QStringLiteral("ATTACH DATABASE ? AS desktop_source"));
        const QByteArray path = source.toUtf8();
        if (!attach.IsValid() ||
            sqlite3_bind_text(attach.Get(), 1, path.constData(), static_cast<int>(path.size()),
                              SQLITE_STATIC) != SQLITE_OK ||
            sqlite3_step(attach.Get()) != SQLITE_DONE)
            return Fail(rapi::kFail, attach.ErrorText());
        return true;
    }

    /// One statement copies every row of `table` with an identifier, in the order a plain
    /// reading of the desktop's table gives them (the identifier's index is not used for the
    /// condition), each value as SQLite holds it.
    bool CopyTable(DeviceDatabaseBuilder& builder, const SyncTable& table)
    {
        if (!m_gate->Allow(DeviceWriteKind::Insert, table.name))
            return Fail(rapi::ResultFromError(m_gate->Error()), m_gate->ErrorText());
        const QString fields = table.fields.join(QStringLiteral(", "));
        SQLiteRowStatement insert(
            SQLiteHandleOf(builder.Connection()),
            QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM desktop_source.%1 "
                           "WHERE +%3 IS NOT NULL")
                .arg(table.name, fields, table.fields.at(table.keyField)));
        if (insert.IsValid() && sqlite3_step(insert.Get()) == SQLITE_DONE)
            return true;
        const QString text = insert.ErrorText();
        return Fail(rapi::ResultFromError(DeviceStatementError(text)), text);
    }

    template <typename Writer>
    bool FailCopy(bool copied, const Writer& writer, const QString& error)
    {
        if (!copied && !writer.ErrorText().isEmpty())
            return Fail(
                rapi::ResultFromError(writer.Error() ? writer.Error() : rapi::kErrorAccessDenied),
                writer.ErrorText());
        return copied || Fail(rapi::kFail, error);
    }

    bool CopyDirectly(sqlite3* desktop, DeviceDatabaseBuilder& builder, const SyncTable& table,
                      RowsOfRecord& recorded)
    {
        SQLiteRowCopier copier(SQLiteHandleOf(builder.Connection()), table, *m_gate);
        QString error;
        const bool copied = ScanSQLiteTable(
            desktop, table, m_digester,
            [&](const QString& key, sqlite3_stmt* row, const RowDigest& digest) {
                recorded.Add(key, digest);
                return copier.Insert(row);
            },
            error);
        return FailCopy(copied, copier, error);
    }

    bool CopyThroughLibrary(CVOConnection& desktop, DeviceDatabaseBuilder& builder,
                            const SyncTable& table, RowsOfRecord& recorded)
    {
        TableWriter& writer = builder.Writer(table);
        QString error;
        const bool copied = ScanTable(
            desktop, table, m_digester,
            [&](const QString& key, const QVariant* values, const RowDigest& digest) {
                recorded.Add(key, digest);
                return writer.Insert(values);
            },
            error);
        return FailCopy(copied, writer, error);
    }

    bool FailBuilder(const DeviceDatabaseBuilder& builder)
    {
        return Fail(
            rapi::ResultFromError(builder.Error() ? builder.Error() : rapi::kErrorAccessDenied),
            builder.ErrorText());
    }

    /// Fills in which device, device database and desktop database the record is of, and
    /// makes the draft of its file.
    void StartRecord()
    {
        m_record.deviceId = m_device->Id();
        m_record.deviceDatabase = m_request.deviceDatabase;
        m_record.desktopDatabase = MaskLocatorPassword(m_locator.GetLocator());
        m_record.deviceDatabaseId = m_deviceId;
        m_record.desktopDatabaseId = m_desktopId;
        m_recordDraft.emplace(SyncRecordFile(m_device->Id(), m_request.deviceDatabase));
    }

    /// Stamps the record with the time its rows had all been read and writes its draft.
    void WriteRecord()
    {
        m_record.time = CurrentClock().Now().toUTC();
        m_recordWritten = m_recordDraft->Write(SerializeSyncRecord(m_record), m_recordError);
    }

    bool Register()
    {
        if (!m_request.synchronise)
            return true;
        Step(QStringLiteral("Registering the synchronisation..."));
        if (!m_recordDraft) {
            StartRecord();
            WriteRecord();
        }
        // The log of the record replaced names that record, and goes with it.
        if (!m_recordWritten || !m_recordDraft->Place(m_recordError) ||
            !RemoveSyncRecordLog(SyncRecordFile(m_device->Id(), m_request.deviceDatabase),
                                 m_recordError))
            return Fail(rapi::kFail, m_recordError);
        const QString& identity = m_record.desktopDatabase;
        PartnershipKeys keys;
        const auto partnership = keys.CurrentPartnership();
        if ((!partnership || partnership->deviceId != m_device->Id()) &&
            !keys.CreatePartnership(*m_device))
            return Fail(rapi::kFail, QStringLiteral("The partnership with the device cannot be "
                                                    "written to the desktop's settings."));
        if (!keys.RegisterDatabase(SyncDatabaseEntry{QString(), m_request.deviceDatabase,
                                                     FormatTableList(m_tables),
                                                     m_request.dataSourceKey, identity}))
            return Fail(rapi::kFail, QStringLiteral("The synchronised database cannot be "
                                                    "written to the desktop's settings."));
        return true;
    }

    const DesktopToDeviceRequest& m_request;
    const DesktopToDeviceOptions& m_options;
    QString& m_errorText;
    CVOLocator m_locator;
    qint32 m_result = rapi::kFail;
    std::optional<Device> m_device;
    std::unique_ptr<DeviceWriteGate> m_gate;
    QList<SyncTable> m_tables;
    /// The record of the copy: both sides hold the desktop's rows.
    SyncRecord m_record;
    /// The identities of the desktop database and of the new device database.
    QString m_desktopId;
    QString m_deviceId;
    /// The record's file until it takes its place; whether it was written, or why not.
    std::optional<DurableFileDraft> m_recordDraft;
    bool m_recordWritten = false;
    QString m_recordError;
    RowDigester m_digester;
    std::unique_ptr<ProcessLock> m_syncLock;
    std::unique_ptr<ProcessLock> m_instanceLock;
    /// Closes the database file that the copy replaced; done before the locks are let go.
    std::jthread m_replacedFileCloser;
};

} // namespace

qint32 DesktopToDevice(const DesktopToDeviceRequest& request, QString& errorText,
                       const DesktopToDeviceOptions& options)
{
    DeviceCopy copy(request, options, errorText);
    return copy.Run();
}
