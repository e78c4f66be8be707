#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// The program's profile: the per-user settings that windows keep between runs (the framework's
/// profile functions). The registry layer provides the program's one; tests install an
/// in-memory profile.
class AppProfile {
public:
    virtual ~AppProfile() = default;

    /// The integer stored under `section`/`entry`, or `defaultValue` when there is none.
    virtual int GetProfileInt(const QString& section, const QString& entry,
                              int defaultValue) const = 0;

    /// Stores an integer; false when it could not be written.
    virtual bool WriteProfileInt(const QString& section, const QString& entry, int value) = 0;

    /// The text stored under `section`/`entry`, or `defaultValue` when there is none.
    virtual QString GetProfileString(const QString& section, const QString& entry,
                                     const QString& defaultValue) const = 0;
    virtual bool WriteProfileString(const QString& section, const QString& entry,
                                    const QString& value) = 0;

    /// Nothing when the entry is missing or holds no bytes.
    virtual std::optional<QByteArray> GetProfileBinary(const QString& section,
                                                       const QString& entry) const = 0;
    virtual bool WriteProfileBinary(const QString& section, const QString& entry,
                                    const QByteArray& value) = 0;

    /// Holds back the writes until the matching CommitBatch, which stores them at once and
    /// says whether they were stored. Batches nest; a profile that stores each write at once
    /// at no cost needs neither.
    virtual void BeginBatch() {}
    virtual bool CommitBatch() { return true; }
};

/// A batch on the installed profile for the length of a scope; written at its end unless
/// committed before.
class AppProfileBatch {
public:
    AppProfileBatch();
    ~AppProfileBatch();
    AppProfileBatch(const AppProfileBatch&) = delete;
    AppProfileBatch& operator=(const AppProfileBatch&) = delete;

    bool Commit();

private:
    AppProfile* m_profile;
    bool m_committed = false;
};

/// The installed profile, or null when none is installed: reads then give their defaults and
/// nothing is written.
AppProfile* GetAppProfile();

/// Installs `profile` (null removes it) and returns the one it replaces; the caller keeps
/// ownership.
AppProfile* SetAppProfile(AppProfile* profile);

// The installed profile's values, as windows read and write them: without a profile, reads give
// their defaults and writes fail.
int ProfileInt(const QString& section, const QString& entry, int defaultValue);
QString ProfileString(const QString& section, const QString& entry, const QString& defaultValue);
bool WriteProfileInt(const QString& section, const QString& entry, int value);
bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
