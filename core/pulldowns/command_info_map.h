#pragma once

#include <QHash>
#include <QString>

class CommandTermSource;

/// Display name and one-line description of a command.
struct _CIM_NAMEINFO {
    QString name;
    QString description;
};

/// Name and description of every command of the desktop program, with the user's terms put into
/// the commands that name a record field ("Pick 'Client'"). Shown where commands are listed or
/// described: keyboard and toolbar customisation and the status-bar prompt.
class CCommandInfoMap {
public:
    /// An empty map. The command texts are read from the string table once, as soon as the
    /// resource library is there.
    CCommandInfoMap();

    /// Fills the map from the command table, putting the term of each field-naming command in
    /// place; a later row with the same id replaces an earlier one. 0 without terms (the map is
    /// left as it was), else 1.
    int Build(const CommandTermSource* terms);

    /// The name of `commandId`; empty before `Build` and for an unknown id.
    QString GetName(unsigned short commandId) const;
    /// The description of `commandId`; empty before `Build` and for an unknown id.
    QString GetDescription(unsigned short commandId) const;

    bool IsBuilt() const { return m_bBuilt; }
    /// Number of distinct command ids held.
    int GetCount() const { return static_cast<int>(m_map.size()); }

    /// Rows of the command table (several ids occur more than once).
    static int GetTableSize();

private:
    QHash<unsigned short, _CIM_NAMEINFO> m_map;
    bool m_bBuilt = false;
};
