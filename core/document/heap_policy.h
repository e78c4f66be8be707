#pragma once

// How the program's heap treats large blocks. A document of 100,000 records loads, sorts and
// filters through arrays of a few megabytes that live for one operation; by default each of
// them is mapped fresh from the system and unmapped when freed, so every operation pays a page
// fault for each page it touches, which on a virtual machine costs more than the work itself.

/// Keeps large blocks (up to 32 MB) on the heap and up to 64 MB of freed heap for reuse, so the
/// arrays of the next load or sort reuse pages already mapped. Call once, before anything large
/// is allocated. False when the C library refuses the settings.
bool KeepLargeBlocksForReuse();
