#pragma once

#include <QString>

/// The user's name for a record field, as command names and descriptions insert it: the
/// assigned term, else the field's default term. The terminology map answers this;
/// `DefaultCommandTerms` gives the built-in defaults where no map is loaded.
class CommandTermSource {
public:
    virtual ~CommandTermSource() = default;
    /// The term of terminology field `fieldId`; the empty text for an unknown field.
    virtual QString GetTermText(int fieldId) const = 0;
};
