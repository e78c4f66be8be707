#pragma once

// Text rules shared by the QuickBooks, Quicken and Timeslips files: fields that cannot break a
// row, lines ending in CR LF, and Windows-1252 bytes checked before anything is written.

#include <QByteArray>
#include <QString>

#include <optional>

class CRecordDate;
class QWidget;

/// The line end of every accounting file: CR LF.
const QString& AccountingLineEnd();

/// `value` with each tab, CR and LF turned into a blank, so a field never splits its row.
QString AccountingField(QString value);

/// The date of an IIF row by the configuration: month/day/year with "/" (the default) or the
/// locale's order, each with a four-digit year or, when chosen, the last two digits.
QString IifDateText(const CRecordDate& date);

/// The Windows-1252 bytes of a whole file's text. When a character has no byte in that code
/// page, the user is told which one in which line, under `captionId`, and asked once: Yes
/// gives the bytes with every such character as "?", No gives nothing and the caller writes
/// nothing.
std::optional<QByteArray> EncodeAccountingFile(QWidget* owner, const QString& text, int captionId);
