#pragma once

// The user's names for the record fields. A term is kept as pulldown list n, whose first item
// is the term of field n; a field without a term reads its built-in default.

#include "core/pulldowns/command_terms.h"

#include <QHash>
#include <QString>

class PulldownInfoCache;
class QWidget;

/// Also the term source of the command information map, so command names carry the terms.
class TerminologyMap : public CommandTermSource {
public:
    static constexpr int kFirstStoredId = 99;
    static constexpr int kLastStoredId = 142;

    /// Empties the map, then takes the first item of every stored term list that has one.
    /// False, with the map empty, without a cache.
    bool LoadFromCache(const PulldownInfoCache* cache);
    bool IsLoaded() const { return m_bLoaded; }

    /// True and the term when the field has a non-empty term; `term` is untouched otherwise.
    bool LookupAssignedTerm(QString& term, int fieldId) const;
    /// The built-in default; false with an empty text for a field without one.
    static bool GetDefaultTerm(QString& term, int fieldId);
    /// The assigned term, else the default; always true.
    bool GetTerm(QString& term, int fieldId) const;
    QString GetTermText(int fieldId) const override;

    /// Puts the terms into the captions of the term-bearing controls of record or search
    /// dialog `dialogId` of the running program: the desktop's 120, 122, 123 and 125 with the
    /// desktop terms, the handheld's searches 121 and 125 and record pages 280, 282 and 283
    /// with the device terms; other dialogs are left alone. A device term not assigned leaves
    /// its control's text. True.
    bool ApplyToDialog(QWidget* dialog, int dialogId) const;

    /// Sets a term in memory only (the stored form is the pulldown list).
    void SetAssigned(int fieldId, const QString& term)
    {
        m_terms.insert(static_cast<quint16>(fieldId), term);
    }

private:
    QHash<quint16, QString> m_terms;
    bool m_bLoaded = false;
};
