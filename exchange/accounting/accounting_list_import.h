#pragma once

// What the QuickBooks and Timeslips list imports take from a file that has been read: the
// header values QuickBooks wants back in later exports, and new names for the pulldown lists.

#include "exchange/accounting/quickbooks_list_reader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CHLMAppCfg;
class PulldownInfoCache;

/// The two QuickBooks list files: lists for the Timer, and the transaction/account lists.
enum class QuickBooksListKind { Timer, Accounts };

/// A name for one pulldown list.
struct PulldownName {
    QString text;
    int listId = 0;
    bool operator==(const PulldownName&) const = default;
};

/// The header element of a kind's file ("TIMERHDR" or "HDR"); null when the file has none.
const CQuickBooksObject* FindQuickBooksHeader(QuickBooksListKind kind,
                                              const QList<CQuickBooksObject>& elements);

/// Stores the header's values under the configuration key: VER, REL, COMPANYNAME and
/// COMPANYCREATETIME of a Timer list; PROD, VER, REL, IIFVER, ACCNTNT and ACCNTNTSPLITTIME of
/// an account list. An empty value is refused by the configuration, which says so, and the
/// value stored before stays.
void StoreQuickBooksHeader(QuickBooksListKind kind, const CQuickBooksObject& header,
                           CHLMAppCfg& config);

/// The names a kind's import takes, in element order: other names, vendors and employees as
/// clients; customers as projects; classes as subprojects; service items as tasks (Timer
/// lists); accounts as expense descriptions (account lists). Empty names are left out.
QList<PulldownName> QuickBooksListNames(QuickBooksListKind kind,
                                        const QList<CQuickBooksObject>& elements);

/// The same list for the names of a Timeslips list file, all for `listId`.
QList<PulldownName> TimeslipsListNames(const QStringList& names, int listId);

/// Adds each name that its list does not hold yet; the number added. A name that cannot be
/// added is reported by the cache, and the rest still go in.
int AddNewPulldownNames(const QList<PulldownName>& names, PulldownInfoCache& cache);

/// The review rows of a QuickBooks list: per element a row with its type in the first column,
/// then a row per field with the name in the second and the value in the third.
QList<QStringList> QuickBooksListRows(const QList<CQuickBooksObject>& elements);
