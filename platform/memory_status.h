#pragma once

// The memory figures of the system and of this process, as the About box shows them: the
// physical memory and the swap space from /proc/meminfo, and the address space this process
// may use. Sizes are bytes in 64 bits, so no figure is cut on large machines.

#include <QByteArray>
#include <QtGlobal>

struct MemoryStatus {
    int memoryLoad = 0; ///< per cent of the physical memory in use, 0 to 100
    quint64 totalPhys = 0;
    quint64 availPhys = 0;
    quint64 totalPageFile = 0; ///< the swap space
    quint64 availPageFile = 0;
    quint64 totalVirtual = 0; ///< the address space the process may use
    quint64 availVirtual = 0;
};

/// The physical and swap figures of a /proc/meminfo text ("MemTotal:  16318480 kB" lines);
/// lines that are missing or unreadable count as 0. The available memory is MemAvailable, or
/// MemFree where an older kernel has no MemAvailable.
MemoryStatus ParseMemInfo(const QByteArray& meminfo);

/// The address space figures: `limit` (the process's address-space limit, or 0 when there is
/// none, which means the whole user address space) and `used` (the process's virtual size).
void SetVirtualMemory(MemoryStatus& status, quint64 limit, quint64 used);

/// The figures of this system and process now.
MemoryStatus ReadMemoryStatus();
