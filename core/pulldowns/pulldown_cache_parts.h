#pragma once

// What the files of the pulldown cache share: the list ids they name, the statements and tables
// of the lists, the program's connection and the cache's failure message.

#include "core/records/pulldown_item_record.h"
#include "core/widgets/message_box.h"

#include <QString>
#include <QtGlobal>

class CVOConnection;

namespace pulldown_cache_parts {

// Pulldown list ids.
inline constexpr int kClient = 16;
inline constexpr int kProject = 17;
inline constexpr int kSubproject = 32;
inline constexpr int kTask = 33;
inline constexpr int kBillingRate = 34;
inline constexpr int kDescription = 68;
inline constexpr int kDistance = 69;
inline constexpr int kDistanceRate = CPRecord::kDistanceRateList;
inline constexpr int kPayment = 71;
inline constexpr int kCurrency = 72;
inline constexpr int kAmount = 73;
inline constexpr int kFirstTerm = 99;
inline constexpr int kLastTerm = 142;
inline constexpr int kIgnoredA = 143;
inline constexpr int kIgnoredB = 144;

inline constexpr unsigned kWarning = MB_ICONEXCLAMATION;

/// A string-table statement whose values (a quoted '%s', a %d) become bound placeholders; the
/// remaining %s, the table name, is filled with `table`.
QString BoundStatement(quint32 id, const QString& table);

QString PulldownTable();

/// The program's connection, connected; null when there is none or it cannot connect.
CVOConnection* ConnectedConnection();

/// Shows the cache's failure text `textId` about list `listId` and a value `text`.
void ShowCacheFailure(quint32 textId, int listId, const QString& text);

} // namespace pulldown_cache_parts
