#pragma once

// A key/value tree with the registry's rules, kept in one INI file: keys hold subkeys and typed
// values (text, 32-bit number, bytes); names are compared without regard to case and keep the
// spelling they were first written with; reads never create anything; every write reports
// whether it reached the file. Several processes may share one file.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

class IniDocument;
class RegistryFile;

/// The path of a key from the root of its file: a list of key names. A name is taken whole:
/// "/" and "\" inside it are part of the name and never make a deeper key.
class RegistryPath {
public:
    /// The root of the file.
    RegistryPath() = default;

    /// A path written the registry's way, names separated by backslashes ("Software\Quillbrook").
    /// The empty text is the root. An empty name (a doubled, leading or trailing backslash)
    /// makes the path invalid.
    static RegistryPath Parse(QStringView path);

    /// The key `name` below this one. Use it for names the user typed: the name stays one key
    /// whatever it holds. An empty name makes the path invalid.
    RegistryPath Child(const QString& name) const;

    /// The key above this one; the root stays the root.
    RegistryPath Parent() const;

    bool IsRoot() const { return m_names.isEmpty(); }
    /// False when any name is empty; every operation on an invalid path fails.
    bool IsValid() const;
    const QStringList& Names() const { return m_names; }
    /// The last name, or the empty text for the root.
    QString Name() const;
    /// The names joined with backslashes, for messages.
    QString ToString() const;

private:
    QStringList m_names;
};

/// A value of the store: a text, a 32-bit number or bytes. The kind is part of the value: the
/// text "5", the number 5 and the byte 0x05 are three different values.
using RegistryValue = std::variant<QString, quint32, QByteArray>;

/// Outcome of the last call on a store, with the numbers of the matching Windows error codes,
/// which the program's messages show.
enum class RegistryError : long {
    None = 0,
    NotFound = 2,     // the key or value does not exist
    AccessDenied = 5, // the file cannot be read or written
    InvalidName = 87, // an empty key name, or the root where a key is needed
    AlreadyExists = 183,
    TooLarge = 223,   // the file is beyond what is read: too many bytes or entries
    Corrupt = 1009,   // the file or a stored value cannot be understood
    WrongType = 1630, // the value exists but is of another kind than asked for
};

/// One registry file. The parsed file is kept in memory and read again only when it changed on
/// disk; each write stores the file before it returns, unless a batch is open, so several
/// instances, in this process or in others, see each other's changes. The stores of one
/// process on one file share their content and their batch. Not for use from several threads
/// at once.
class RegistryStore {
public:
    explicit RegistryStore(QString filePath);
    /// A store on a file that is read and written only while the way to it leads through no
    /// link out of `confinedTo` (a device's folder, for its hives); one reached through such a
    /// link is refused with AccessDenied, and LastWriteProblem says why.
    RegistryStore(QString filePath, const QString& confinedTo);

    /// The user's own file: "Quillbrook/HourloomKQ.ini" in the user's configuration folder.
    static QString DefaultUserFile();

    const QString& FilePath() const { return m_filePath; }

    /// Holds back writing: what is written through any store on this file in this process
    /// until the matching CommitBatch goes to the file in one rewrite. Reads meanwhile see the
    /// changes; writes report only what can be known before the file is written. Batches nest.
    void BeginBatch();
    /// Writes the batch when it is the outermost one. False, with the reason in LastError,
    /// when the file did not take it; none of the batch's changes then remain.
    bool CommitBatch();

    /// What the last call gave; None after a success.
    RegistryError LastError() const { return m_lastError; }
    /// Why the file did not take the last write, in the system's words ("…: No space left on
    /// device"), or why it was refused; empty when the last call was no write that failed there
    /// and no refusal.
    const QString& LastWriteProblem() const { return m_lastWriteProblem; }

    /// Takes away the new files that writes of the file left beside it unplaced (a process
    /// killed half-way, its folder taken away under it), waiting for a write under way to end
    /// first. Gives how many, or nothing, with LastError set, when it could not look.
    std::optional<int> RemoveUnplacedWrites();

    bool KeyExists(const RegistryPath& key) const;
    /// Opens or creates `key` with every missing key above it. `created` (when given) tells
    /// whether the key itself is new. Nothing is written when the key exists.
    bool CreateKey(const RegistryPath& key, bool* created = nullptr);
    /// Deletes `key` with all its subkeys and values. The root cannot be deleted.
    bool DeleteKey(const RegistryPath& key);
    /// Gives `key` the name `newName`, keeping its subkeys and values, in one write. A change of
    /// letter case only respells the key; a name already used by a sibling is refused.
    bool RenameKey(const RegistryPath& key, const QString& newName);

    /// The names of the direct subkeys, ordered without regard to case; nothing when the key
    /// does not exist.
    std::optional<QStringList> SubkeyNames(const RegistryPath& key) const;
    /// The names of the key's values (the empty name is the key's default value), ordered
    /// without regard to case; nothing when the key does not exist.
    std::optional<QStringList> ValueNames(const RegistryPath& key) const;

    bool ValueExists(const RegistryPath& key, const QString& name) const;
    std::optional<RegistryValue> ReadValue(const RegistryPath& key, const QString& name) const;
    /// The typed reads fail with WrongType when the value is of another kind.
    std::optional<QString> ReadString(const RegistryPath& key, const QString& name) const;
    std::optional<quint32> ReadDword(const RegistryPath& key, const QString& name) const;
    std::optional<QByteArray> ReadBinary(const RegistryPath& key, const QString& name) const;

    /// Writes a value, creating the key (and the keys above it) when missing. A value that
    /// exists under another letter case is replaced and keeps its spelling.
    bool WriteValue(const RegistryPath& key, const QString& name, const RegistryValue& value);
    bool WriteString(const RegistryPath& key, const QString& name, const QString& value);
    bool WriteDword(const RegistryPath& key, const QString& name, quint32 value);
    bool WriteBinary(const RegistryPath& key, const QString& name, const QByteArray& value);
    bool DeleteValue(const RegistryPath& key, const QString& name);
    /// Makes `values` the only values of `key` in one write, creating the key (and the keys
    /// above it) when missing: earlier values not among them are removed, subkeys stay. A name
    /// given twice keeps the last value.
    bool ReplaceValues(const RegistryPath& key,
                       const QList<std::pair<QString, RegistryValue>>& values);

private:
    bool Fail(RegistryError error) const;
    bool Succeed() const;
    bool Finish(RegistryError error) const;
    /// The file's content, current with the disk; null (and LastError set) when unreadable.
    const IniDocument* Document() const;
    template <typename T>
    std::optional<T> ReadTyped(const RegistryPath& key, const QString& name) const;

    QString m_filePath;
    std::shared_ptr<RegistryFile> m_file;
    mutable RegistryError m_lastError = RegistryError::None;
    mutable QString m_lastWriteProblem;
};

/// A batch on a store for the length of a scope: Commit writes it and says whether the file
/// took it; a batch not committed by hand is written when the scope ends.
class RegistryBatch {
public:
    explicit RegistryBatch(RegistryStore& store);
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;

    bool Commit();

private:
    RegistryStore& m_store;
    bool m_committed = false;
};
