/*
 * Supplies the default services behind the data-source set-up: message boxes, the system keyring,
 * a password question, file and folder choosers, and a store of passwords held in memory. Each is
 * reached through a function that creates one object on first use and hands out that same object
 * afterwards. Calls are synchronous and return once the user or the keyring has answered. Messages
 * and the password question also work without a QApplication, by logging or giving no answer; the
 * file choosers make no such test and need one.
 */
#include "data_access/data_source_services.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include <qt6keychain/keychain.h>

VOMessageSink::~VOMessageSink() = default;
VOPasswordVault::~VOPasswordVault() = default;
VOPasswordPrompt::~VOPasswordPrompt() = default;
VOFilePrompts::~VOFilePrompts() = default;

void VOSessionPasswords::Remember(const QString& key, const QString& password)
{
    // A second password for the same key replaces the first.
    m_passwords.insert(key, password);
}

void VOSessionPasswords::Forget(const QString& key)
{
    m_passwords.remove(key);
}

// No value means that nothing was remembered, which differs from a remembered empty password.
std::optional<QString> VOSessionPasswords::Find(const QString& key) const
{
    const auto found = m_passwords.constFind(key);
    return found == m_passwords.cend() ? std::nullopt : std::optional<QString>(*found);
}

namespace {

/// The program's main window: the first visible main window among the top-level widgets.
QWidget* mainWindow()
{
    // Widgets can be listed only under a QApplication; a console program's QCoreApplication fails
    // the cast and gets null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return nullptr;
    }
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (qobject_cast<QMainWindow*>(window) && window->isVisible()) {
            return window;
        }
    }
    // Before the main window is visible, for instance, a dialog that is already active becomes the
    // owner; this may be null too.
    return QApplication::activeWindow();
}

class QtMessageSink final : public VOMessageSink {
public:
    void Show(const VOMessage& message) override
    {
        // Without a GUI the message goes to the log and nothing waits for an answer.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            qWarning("%s: %s", qPrintable(message.caption), qPrintable(message.text));
            return;
        }
        // `withoutOwner` wins even over an owner that is set; the main window is only the last
        // resort.
        QWidget* owner =
            message.withoutOwner ? nullptr : (message.owner ? message.owner : mainWindow());
        QMessageBox box(message.type & VOMessage::kIconInformation ? QMessageBox::Information
                                                                   : QMessageBox::NoIcon,
                        message.caption, message.text, QMessageBox::Ok, owner);
        box.exec();
    }
};

/// Runs a keychain job to its end.
void runJob(QKeychain::Job& job)
{
    // Keychain jobs report their end by a signal, so a local loop waits for it. The signal is
    // connected before the start so that the end cannot be missed.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Clicks and keys are held back during the wait, but timers and other events still run, so
    // other code can be entered meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Entries are stored and looked up under this name; changing it would leave passwords already
// stored unfound.
const QString kKeychainService = QStringLiteral("Hourloom data sources");

class KeychainPasswordVault final : public VOPasswordVault {
public:
    bool Store(const QString& key, const QString& password) override
    {
        QKeychain::WritePasswordJob job(kKeychainService);
        // The job lives on the stack, so the library must not delete it when it finishes.
        job.setAutoDelete(false);
        // Never the library's fallback of a clear-text settings file.
        job.setInsecureFallback(false);
        job.setKey(key);
        job.setTextData(password);
        runJob(job);
        return job.error() == QKeychain::NoError;
    }

    std::optional<QString> Read(const QString& key) override
    {
        QKeychain::ReadPasswordJob job(kKeychainService);
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(key);
        runJob(job);
        // A missing entry, a refused access and an unavailable keyring all give the same empty
        // result.
        if (job.error() != QKeychain::NoError) {
            return std::nullopt;
        }
        return job.textData();
    }
};

class DialogPasswordPrompt final : public VOPasswordPrompt {
public:
    std::optional<QString> AskPassword(const QString& connection) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            return std::nullopt;
        }
        // Tells a confirmed empty password, which is returned, from a cancelled question, which
        // gives no value.
        bool ok = false;
        const QString password = QInputDialog::getText(
            mainWindow(), QStringLiteral("Password"),
            QStringLiteral("Password for the data source\n%1").arg(connection), QLineEdit::Password,
            QString(), &ok);
        return ok ? std::optional<QString>(password) : std::nullopt;
    }
};

/// "Name$pattern$Name$pattern$$" as Qt's filter list "Name (pattern)".
QString qtFilter(const QString& filter)
{
    // "Access$*.mdb$All (*.*)$*.*$$" splits into four parts and becomes "Access (*.mdb);;All
    // (*.*)": a name that already holds its pattern is kept as it is. A last name without a
    // pattern is dropped.
    const QStringList parts = filter.split(u'$', Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters.append(parts.at(i).contains(parts.at(i + 1))
                           ? parts.at(i)
                           : QStringLiteral("%1 (%2)").arg(parts.at(i), parts.at(i + 1)));
    }
    return filters.join(QStringLiteral(";;"));
}

class QtFilePrompts final : public VOFilePrompts {
public:
    std::optional<QString> OpenFile(QWidget* owner, const QString& title, const QString& filter,
                                    const QString& preset) override
    {
        // The file need not exist: a new name creates a new database.
        QFileDialog dialog(owner, title, QString(), qtFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(preset);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QString> ChooseFolder(QWidget* owner, const QString& title) override
    {
        const QString folder = QFileDialog::getExistingDirectory(owner, title);
        // Qt reports a cancelled chooser as an empty string.
        return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    }
};

} // namespace

VOMessageSink& DefaultMessageSink()
{
    static QtMessageSink sink;
    return sink;
}

VOPasswordVault& DefaultPasswordVault()
{
    static KeychainPasswordVault vault;
    return vault;
}

VOPasswordPrompt& DefaultPasswordPrompt()
{
    static DialogPasswordPrompt prompt;
    return prompt;
}

VOSessionPasswords& DefaultSessionPasswords()
{
    // Shared for the whole run, so a password remembered by one user of this store is found by the
    // others under the same key.
    static VOSessionPasswords passwords;
    return passwords;
}

VOFilePrompts& DefaultFilePrompts()
{
    static QtFilePrompts prompts;
    return prompts;
}
