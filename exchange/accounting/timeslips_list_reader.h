#pragma once

// Reading Timeslips list files: comma-separated lines whose first field is one item name.

#include <QString>
#include <QStringList>

class QIODevice;

class TimeslipsListReader {
public:
    /// Appends the first field of each line up to the first empty line or the end of `file` to
    /// `names`; 1 when all of it was read, else 0 with the line and the fault in `status` and
    /// `names` as it was.
    int Parse(QStringList& names, QIODevice& file, QString& status) const;

    /// Opens `fileName` and parses it. `status` becomes the file name, a blank and what `Parse`
    /// said; a file that cannot be opened gives 0 and leaves it.
    int ReadListFile(const QString& fileName, QStringList& names, QString& status) const;
};
