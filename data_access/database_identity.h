#pragma once

// Every database that takes part in synchronisation carries an identity: a random text made when
// the database is created and kept in a table of its own, one row, which no restore, import or
// record change touches. The record of the last synchronisation keeps the identities of both
// sides, so that a database made anew in the place of another (a device database made again
// after an uninstall or a lost file, a desktop database deleted and created again, another
// database chosen) is told from the one that was synchronised, however alike their names: its
// missing rows are no deletions.

#include "rowmill_export.h"

#include <QString>

#include <optional>

class CVOConnection;

/// The table that holds the identity.
ROWMILL_EXPORT QString DatabaseIdentityTable();

/// The identity of the database `connection` reaches (on its open connection, inside the
/// transaction it may have begun): empty when it has none; nothing, with `error`, when it
/// cannot be read.
ROWMILL_EXPORT std::optional<QString> ReadDatabaseIdentity(CVOConnection& connection,
                                                           QString& error);

/// Gives the database a new identity in place of any it had, making the table when missing;
/// inside the connection's transaction when it has begun one. The new identity; nothing, with
/// `error`, when it cannot be written.
ROWMILL_EXPORT std::optional<QString> MakeDatabaseIdentity(CVOConnection& connection,
                                                           QString& error);

/// The database's identity, made when it has none; `made`, when given, tells whether it was.
ROWMILL_EXPORT std::optional<QString> DatabaseIdentityOf(CVOConnection& connection, QString& error,
                                                         bool* made = nullptr);
