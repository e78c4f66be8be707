#pragma once

// The services through which the data-source manager and its dialog reach the user and the
// desktop: message boxes, the keyring that keeps a server password, the password question, and
// the file and folder choosers. The library has working ones of each; programs and tests may
// give it their own.

#include "rowmill_export.h"

#include <QHash>
#include <QString>

#include <optional>

class QWidget;

/// One message of the library.
struct VOMessage {
    /// Message-box style bits of the Windows form: 0 an OK button only, 0x40 the information
    /// icon.
    static constexpr unsigned kOk = 0x0;
    static constexpr unsigned kIconInformation = 0x40;

    QString text;
    QString caption;
    unsigned type = kOk;
    /// The window the box belongs to; null for the main window.
    QWidget* owner = nullptr;
    /// The box belongs to no window at all (the program has no main window yet).
    bool withoutOwner = false;
};

/// Shows the library's messages.
class ROWMILL_EXPORT VOMessageSink {
public:
    virtual ~VOMessageSink();
    virtual void Show(const VOMessage& message) = 0;
};

/// Keeps server passwords for the current user, out of the program's settings.
class ROWMILL_EXPORT VOPasswordVault {
public:
    virtual ~VOPasswordVault();
    /// False when no keyring took the password: it is then not kept anywhere.
    virtual bool Store(const QString& key, const QString& password) = 0;
    /// Nothing when no keyring answers or it holds nothing under `key`.
    virtual std::optional<QString> Read(const QString& key) = 0;
};

/// Server passwords that worked in this run of the program, kept in memory only: on a desktop
/// without a keyring, the user is asked once per run, not at every connection (a backup, a
/// restore). Nothing of it is ever written anywhere.
class ROWMILL_EXPORT VOSessionPasswords {
public:
    void Remember(const QString& key, const QString& password);
    void Forget(const QString& key);
    std::optional<QString> Find(const QString& key) const;

private:
    QHash<QString, QString> m_passwords;
};

/// Asks the user for a server password that is not kept anywhere.
class ROWMILL_EXPORT VOPasswordPrompt {
public:
    virtual ~VOPasswordPrompt();
    /// `connection` is the connection text with its password masked. Nothing when the user
    /// declined.
    virtual std::optional<QString> AskPassword(const QString& connection) = 0;
};

/// The file and folder choosers of the data-source dialog.
class ROWMILL_EXPORT VOFilePrompts {
public:
    virtual ~VOFilePrompts();
    /// The chosen path (which need not exist), or nothing on Cancel. `filter` holds name and
    /// pattern pairs separated by "$", as the string table writes them.
    virtual std::optional<QString> OpenFile(QWidget* owner, const QString& title,
                                            const QString& filter, const QString& preset) = 0;
    /// The chosen folder, or nothing on Cancel.
    virtual std::optional<QString> ChooseFolder(QWidget* owner, const QString& title) = 0;
};

/// The library's own services: Qt message boxes owned by the main window, the desktop keyring
/// through QtKeychain, a password input box, and Qt's file dialogs.
ROWMILL_EXPORT VOMessageSink& DefaultMessageSink();
ROWMILL_EXPORT VOPasswordVault& DefaultPasswordVault();
ROWMILL_EXPORT VOPasswordPrompt& DefaultPasswordPrompt();
/// The program's one memory of the passwords of this run.
ROWMILL_EXPORT VOSessionPasswords& DefaultSessionPasswords();
ROWMILL_EXPORT VOFilePrompts& DefaultFilePrompts();
