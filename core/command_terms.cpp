/*
 * Answers each term request with the default from the terminology map.
 */
#include "core/command_terms.h"

#include "core/terminology_map.h"

QString DefaultCommandTerms::GetTermText(int fieldId) const
{
    QString term;
    TerminologyMap::GetDefaultTerm(term, fieldId);
    return term;
}
