#pragma once

#include "core/records/record_id_lists.h"
#include "shell/panes/status_icons.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class CAutoPaint;
class CHourloomDoc;
class SetStats;

/// What the information bar reads from the main window.
class AppStatusContext {
public:
    virtual ~AppStatusContext() = default;
    /// The active view's document; null while there is none.
    virtual const CHourloomDoc* ActiveDocument() const = 0;
    /// The record list's checked rows while it is the active view and has some; empty
    /// otherwise.
    virtual UnivDataRefCol CheckedRecordIds() const = 0;
    /// The context tree's selection path; false when there is none to show.
    virtual bool GetTreeSelectionPath(QStringList& path) const = 0;
    /// 0 shows hours as a decimal number, 1 as "HH:MM".
    virtual int TimeDisplayFormat() const = 0;
};

/// One item of the information bar: it computes its content on `Update` and adds its icons and
/// texts to the bar's paint list on `Draw`; an empty text draws nothing.
class BarElement {
public:
    virtual ~BarElement() = default;
    virtual void Clear() = 0;
    virtual void Update(const AppStatusContext& context) = 0;
    virtual void Draw(CAutoPaint& paint, const QColor& textColour) const = 0;
    void ShowIcon(bool show) { m_showIcon = show; }
    void SetFont(const QFont& font) { m_font = font; }

protected:
    /// The icon (when icons show) and the text; nothing for an empty text.
    void AddIconAndText(CAutoPaint& paint, int icon, const QString& text,
                        const QColor& textColour) const;

private:
    bool m_showIcon = false;
    QFont m_font;
};

/// An element of one icon and one text.
class TextBarElement : public BarElement {
public:
    void Clear() override { m_strText.clear(); }
    void Draw(CAutoPaint& paint, const QColor& textColour) const override;
    const QString& Text() const { return m_strText; }
    int Icon() const { return m_nIcon; }

protected:
    QString m_strText;
    int m_nIcon = 0;
};

/// The record kind and set: "Time", "Time Archive", "Expense" or "Expense Archive".
class BarElementMode : public TextBarElement {
public:
    void Update(const AppStatusContext& context) override;
};

/// The description of the current kind's filter.
class BarElementQueryInfo : public TextBarElement {
public:
    void Update(const AppStatusContext& context) override;
};

/// The number of records and their totals per currency.
class BarElementSetStats : public BarElement {
public:
    BarElementSetStats();
    ~BarElementSetStats() override;
    /// Empties both texts of the statistics there are.
    void Clear() override;
    /// Replaces the statistics with new ones of the current kind over the counted records.
    void Update(const AppStatusContext& context) override;
    void Draw(CAutoPaint& paint, const QColor& textColour) const override;
    /// Null until the first update.
    const SetStats* Stats() const { return m_stats.get(); }

private:
    std::unique_ptr<SetStats> m_stats;
};

/// The context tree's selected path, its levels joined by backslashes.
class BarElementTreeTrace : public TextBarElement {
public:
    void Update(const AppStatusContext& context) override;
};

/// The four elements of the information bar in their order, and how change notices reach
/// them.
class AppStatusElements {
public:
    /// `listFont` is the record list's font: the mode is drawn bold, the others in it as is.
    AppStatusElements(const AppStatusContext& context, const QFont& listFont);
    ~AppStatusElements();

    /// Updates what the notice concerns; true when the bar must be repainted.
    bool OnUpdateHint(int hint, const VORecPtrCol* ids);
    /// Every element's update in order.
    void RefreshAll();
    void ClearAll();
    /// Adds every element's items in order.
    void Draw(CAutoPaint& paint, const QColor& textColour) const;

    const BarElementMode& Mode() const { return m_mode; }
    const BarElementQueryInfo& QueryInfo() const { return m_queryInfo; }
    const BarElementSetStats& SetStatistics() const { return m_setStats; }
    const BarElementTreeTrace& TreeTrace() const { return m_treeTrace; }

private:
    QList<BarElement*> Elements() const;

    const AppStatusContext& m_context;
    BarElementMode m_mode;
    BarElementQueryInfo m_queryInfo;
    BarElementSetStats m_setStats;
    BarElementTreeTrace m_treeTrace;
};
