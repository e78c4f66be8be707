#pragma once

// The rules of the layout designer: which fields a layout shows, in what order and how wide,
// and its title, header and footer. The dialog only binds its controls to them.

#include "reporting/advanced/report_layout.h"

#include <QStringList>

class ReportLayoutDesigner {
public:
    /// `fields` are the names the report defines; `layout` the one being edited.
    ReportLayoutDesigner(QStringList fields, ReportLayout layout);

    const ReportLayout& Layout() const { return m_layout; }
    /// The defined fields no column shows yet, in their defined order.
    QStringList UnusedFields() const;
    /// Columns whose field the report no longer defines (a renamed term, say).
    QStringList UnknownFields() const;
    double TotalWidth() const;

    /// Appends a column for `field`, as wide as the page has room for (at most 20 %, at least
    /// 5 %); its index, or -1 when the field is unknown or already shown.
    int AddColumn(const QString& field);
    bool RemoveColumn(int index);
    /// Moves a column by `delta` places; its new index, or -1 when it cannot move.
    int MoveColumn(int index, int delta);
    void SetWidth(int index, double percent);
    void SetHeading(int index, const QString& heading);
    void SetTitle(const QString& text) { m_layout.title = text; }
    void SetHeader(const QString& text) { m_layout.header = text; }
    void SetFooter(const QString& text) { m_layout.footer = text; }

private:
    bool IsIndex(int index) const { return index >= 0 && index < m_layout.columns.size(); }

    QStringList m_fields;
    ReportLayout m_layout;
};
