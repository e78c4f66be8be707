#pragma once

// Times of day as fractions of a day, chosen to be exact binary numbers (multiples of 45
// minutes) so that times computed from them compare exactly.
inline constexpr double k9_00 = 9.0 / 24;
inline constexpr double k9_45 = 9.75 / 24;
inline constexpr double k10_30 = 10.5 / 24;
inline constexpr double k11_15 = 11.25 / 24;
inline constexpr double k12_00 = 12.0 / 24;
inline constexpr double k13_30 = 13.5 / 24;
inline constexpr double k14_15 = 14.25 / 24;
inline constexpr double k15_00 = 15.0 / 24;
inline constexpr double k23_15 = 23.25 / 24;
