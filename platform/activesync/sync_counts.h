#pragma once

// What a synchronisation did, row by row.

struct SyncCounts {
    int toDevice = 0;
    int toDesktop = 0;
    int deletedOnDevice = 0;
    int deletedOnDesktop = 0;
    int conflicts = 0;

    int Changes() const
    {
        return toDevice + toDesktop + deletedOnDevice + deletedOnDesktop + conflicts;
    }
    bool operator==(const SyncCounts&) const = default;
};
