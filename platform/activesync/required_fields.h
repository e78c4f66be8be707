#pragma once

// The fields of a desktop table that refuse NULL, and what such a field is given when a row
// from the device has no value in it: the field's declared default when that is a plain
// number or text, else the empty value of its kind (0 for a number, the empty text otherwise),
// as the desktop program itself writes an empty value into such a field.

#include "platform/activesync/table_list.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class CVOConnection;

struct RequiredField {
    /// Where the field is in the table list's fields.
    int position = -1;
    QString name;
    /// The value put in place of NULL.
    QVariant filler;
};

/// The listed fields of `table` on `connection` that refuse NULL; nothing, with the reason in
/// `error`, when the database cannot tell.
std::optional<QList<RequiredField>> ReadRequiredFields(CVOConnection& connection,
                                                       const SyncTable& table, QString& error);

/// The value a field of the declared type `type` with the declared default `declaredDefault`
/// (as the engine's catalog gives it; empty when none) takes in place of NULL.
QVariant RequiredFieldFiller(const QString& type, const QString& declaredDefault);

/// Puts each required field's filler where `row` holds NULL; the names of the fields filled.
QStringList FillRequiredFields(QVariantList& row, const QList<RequiredField>& fields);
