#pragma once

#include "core/values/field_terms.h"

#include <QString>

/// The built-in default terms from the string table.
class DefaultCommandTerms : public CommandTermSource {
public:
    QString GetTermText(int fieldId) const override;
};
