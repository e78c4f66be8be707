#pragma once

// Rows that both sides changed differently since the last synchronisation. The desktop's row
// wins and goes to the device; the device's row is handed to a sink, which keeps it for the
// user before the device's row is replaced.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct SyncConflict {
    QString table;
    QStringList fields;
    /// The device's row, which is replaced.
    QVariantList deviceRow;
    /// The desktop's row, which both sides hold afterwards.
    QVariantList desktopRow;
};

class SyncConflictSink {
public:
    virtual ~SyncConflictSink();
    /// Keeps the device's rows of `conflicts`, found in the device database `deviceDatabase`.
    /// True only once they are stored for good: the device's rows are replaced only after that.
    /// The same conflicts may come again when a synchronisation was stopped after this call.
    virtual bool Keep(const QString& deviceDatabase, const QList<SyncConflict>& conflicts,
                      QString& error) = 0;
};

/// Keeps conflicts as files of comma-separated values in a folder: one file for each table of
/// each call, "conflicts-<yyyyMMdd-hhmmss>-<table>.csv", UTF-8, a heading line of field names,
/// then one line per row, CR LF line ends. Text values are quoted with quotes doubled inside;
/// one that begins with "=", "+", "-", "@", a tab or a carriage return gets a leading
/// apostrophe, so a spreadsheet shows it instead of running it.
class ConflictFileSink : public SyncConflictSink {
public:
    /// The synchronisation folder's "conflicts" folder when `folder` is empty.
    explicit ConflictFileSink(QString folder = QString());

    bool Keep(const QString& deviceDatabase, const QList<SyncConflict>& conflicts,
              QString& error) override;

    /// The files written by the calls so far.
    const QStringList& Files() const { return m_files; }

private:
    QString m_folder;
    QStringList m_files;
};

/// One line of the conflict file layout for `values`, without its line end.
QString ConflictCsvLine(const QVariantList& values);
