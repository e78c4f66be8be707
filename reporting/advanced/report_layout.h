#pragma once

// An advanced report layout as the user designs it: a title, the columns bound to field names
// with their share of the page width, a header and a footer, and the fonts. Kept as a JSON
// file.

#include <QList>
#include <QString>

struct ReportLayoutColumn {
    /// The field the column shows, by name.
    QString field;
    /// The column heading; the field name when empty.
    QString heading;
    /// Share of the page width in percent.
    double width = 10;
};

struct ReportLayoutFont {
    QString family = QStringLiteral("DejaVu Sans");
    /// Size in tenths of a point.
    int size = 90;
    bool bold = false;
};

struct ReportLayout {
    QString title;
    QString header;
    QString footer;
    QList<ReportLayoutColumn> columns;
    ReportLayoutFont titleFont{QStringLiteral("DejaVu Sans"), 140, true};
    ReportLayoutFont bodyFont;

    bool UsesField(const QString& name) const;
    QByteArray ToJson() const;
    /// False, with `error` saying why, when the text is not a layout.
    static bool FromJson(const QByteArray& json, ReportLayout& layout, QString* error = nullptr);
    bool Save(const QString& path) const;
    static bool Load(const QString& path, ReportLayout& layout, QString* error = nullptr);
};
