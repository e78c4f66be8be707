#pragma once

#include <cstddef>

/// Bytes of one huge page, the unit and alignment of the blocks below.
inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

/// A private anonymous mapping of `bytes` (a whole number of huge pages) aligned to a huge page
/// and offered for huge pages, or null when it cannot be had. Given back with munmap.
std::byte* MapHugePageBlock(std::size_t bytes);
