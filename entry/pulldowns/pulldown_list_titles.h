#pragma once

// The titles the pulldown editors give the lists: the user's term for the list's field when one
// is assigned, else the program's default, and the distance list's unit.

#include <QString>

/// The title of a pulldown list; empty for a list the editors do not show. `deviceTerms` takes
/// the user's handheld terms (the handheld's pulldown content pages) in place of the desktop's.
QString PulldownListTitle(int listId, bool deviceTerms = false);
