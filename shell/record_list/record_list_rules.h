#pragma once
// Rules of the record list that need no window: the stored view type and the narrowest column.

#include <optional>

namespace record_list_rules {

/// A column dragged to nothing keeps this width.
inline constexpr int kNarrowestColumn = 5;

/// The view type read from the profile: 0 to 3 as they are, anything else the details view.
constexpr int ViewTypeFromProfile(int value)
{
    return value >= 0 && value <= 3 ? value : 1;
}

/// The value written for a view type: icons, details and the list; the small-icon type 2,
/// which the program never sets, writes nothing.
constexpr std::optional<int> StoredViewType(int type)
{
    if (type == 0 || type == 1 || type == 3)
        return type;
    return std::nullopt;
}

} // namespace record_list_rules
