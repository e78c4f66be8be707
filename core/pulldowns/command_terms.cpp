/*
 * Answers each lookup from TerminologyMap's default terms and keeps no state.
 */
#include "core/pulldowns/command_terms.h"

#include "core/pulldowns/terminology_map.h"

QString DefaultCommandTerms::GetTermText(int fieldId) const
{
    QString term;
    TerminologyMap::GetDefaultTerm(term, fieldId);
    return term;
}
