#pragma once

/// Bitmap 271: the 16 x 16 icons of the information bar and the record preview.
namespace status_icons {
inline constexpr int kTime = 0;
inline constexpr int kExpense = 1;
inline constexpr int kTimeArchive = 2;
inline constexpr int kExpenseArchive = 3;
inline constexpr int kCount = 4;
inline constexpr int kFilter = 5;
inline constexpr int kTotals = 7;
inline constexpr int kTreePath = 8;
inline constexpr int kCheckClear = 9;
inline constexpr int kCheckSet = 10;
inline constexpr int kCheckedCount = 12;
inline constexpr int kCheckedTotals = 13;
inline constexpr int kSize = 16;
} // namespace status_icons
