/*
 * Converts a layout to and from JSON and keeps it in a file. Reading insists on an object with a
 * columns array and is lenient about the rest: missing or wrongly typed members get defaults, and
 * numbers are brought into range. The result is built aside and assigned last, so a failed read
 * leaves the caller's layout unchanged.
 */
#include "reporting/advanced/report_layout.h"

#include "platform/file_writing.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace {

QJsonObject FontToJson(const ReportLayoutFont& font)
{
    return {{QStringLiteral("family"), font.family},
            {QStringLiteral("size"), font.size},
            {QStringLiteral("bold"), font.bold}};
}

ReportLayoutFont FontFromJson(const QJsonValue& value, const ReportLayoutFont& fallback)
{
    // The fallback works as a whole and member by member: an object holding only a size keeps the
    // fallback's family and boldness.
    if (!value.isObject())
        return fallback;
    const QJsonObject object = value.toObject();
    ReportLayoutFont font;
    font.family = object.value(QStringLiteral("family")).toString(fallback.family);
    // In tenths of a point, so sizes run from 4 to 72 points: a stored 1000 becomes 720.
    font.size = std::clamp(object.value(QStringLiteral("size")).toInt(fallback.size), 40, 720);
    font.bold = object.value(QStringLiteral("bold")).toBool(fallback.bold);
    return font;
}

} // namespace

bool ReportLayout::UsesField(const QString& name) const
{
    // The comparison is exact, including case. Both the designer and the engine's IsFieldUsed rest
    // on it.
    return std::any_of(columns.begin(), columns.end(),
                       [&name](const ReportLayoutColumn& column) { return column.field == name; });
}

QByteArray ReportLayout::ToJson() const
{
    // Columns go into an array because their order is the order on the page. The key names here
    // and in FromJson have to stay the same.
    QJsonArray columnArray;
    for (const ReportLayoutColumn& column : columns)
        columnArray.append(QJsonObject{{QStringLiteral("field"), column.field},
                                       {QStringLiteral("heading"), column.heading},
                                       {QStringLiteral("width"), column.width}});
    const QJsonObject root{{QStringLiteral("title"), title},
                           {QStringLiteral("header"), header},
                           {QStringLiteral("footer"), footer},
                           {QStringLiteral("columns"), columnArray},
                           {QStringLiteral("titleFont"), FontToJson(titleFont)},
                           {QStringLiteral("bodyFont"), FontToJson(bodyFont)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool ReportLayout::FromJson(const QByteArray& json, ReportLayout& layout, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        // Valid JSON that is not an object, such as a bare array, reports no parse error, so it
        // needs a message of its own.
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a layout");
        return false;
    }
    const QJsonObject root = document.object();
    const QJsonValue columns = root.value(QStringLiteral("columns"));
    if (!columns.isArray()) {
        if (error)
            *error = QStringLiteral("no columns");
        return false;
    }
    ReportLayout read;
    read.title = root.value(QStringLiteral("title")).toString();
    read.header = root.value(QStringLiteral("header")).toString();
    read.footer = root.value(QStringLiteral("footer")).toString();
    for (const QJsonValue& value : columns.toArray()) {
        // An entry that is not an object turns into an empty one here, gets an empty field name
        // and is dropped below like any column without a field.
        const QJsonObject object = value.toObject();
        ReportLayoutColumn column;
        column.field = object.value(QStringLiteral("field")).toString();
        column.heading = object.value(QStringLiteral("heading")).toString();
        // A missing width counts as 10; a stored 0 is raised to 1.
        column.width = std::clamp(object.value(QStringLiteral("width")).toDouble(10), 1.0, 100.0);
        if (!column.field.isEmpty())
            read.columns.append(column);
    }
    // The fonts of a fresh ReportLayout serve as fallback, so a file without a title font gets the
    // default 14 point bold one.
    read.titleFont = FontFromJson(root.value(QStringLiteral("titleFont")), read.titleFont);
    read.bodyFont = FontFromJson(root.value(QStringLiteral("bodyFont")), read.bodyFont);
    layout = read;
    return true;
}

bool ReportLayout::Save(const QString& path) const
{
    // QSaveFile puts the new data in place of the old file only on commit, so a write that fails
    // before then leaves the existing layout as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && WriteAndCommitSaveFile(file, ToJson());
}

bool ReportLayout::Load(const QString& path, ReportLayout& layout, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return FromJson(file.readAll(), layout, error);
}
