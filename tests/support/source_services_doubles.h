#pragma once

// Test stand-ins for the data-source services: a message sink that records, an in-memory
// keyring, and scripted password, file and folder answers.

#include "data_access/data_source_services.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QQueue>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "platform/control_id.h"

#include <functional>

#include <optional>

namespace dbtest {

/// The database type of a file data source, as the data-source profile stores it.
inline const QString kAccessType = QStringLiteral("Microsoft Access 2000 (Jet 4.0)");

/// The per-user folder where the program keeps its default database file.
inline QString DataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

class RecordingSink : public VOMessageSink {
public:
    void Show(const VOMessage& message) override { messages.append(message); }

    QList<VOMessage> messages;
};

/// A keyring in memory; when not `available`, it takes nothing and answers nothing, as on a
/// desktop without a keyring.
class MemoryVault : public VOPasswordVault {
public:
    bool Store(const QString& key, const QString& password) override
    {
        if (!available) {
            return false;
        }
        passwords.insert(key, password);
        return true;
    }
    std::optional<QString> Read(const QString& key) override
    {
        if (!available || !passwords.contains(key)) {
            return std::nullopt;
        }
        return passwords.value(key);
    }

    bool available = true;
    QMap<QString, QString> passwords;
};

/// Answers password questions from a script (nothing: the user declined) and records what was
/// shown.
class ScriptedPrompt : public VOPasswordPrompt {
public:
    std::optional<QString> AskPassword(const QString& connection) override
    {
        asked.append(connection);
        return answers.isEmpty() ? std::nullopt : answers.dequeue();
    }

    QQueue<std::optional<QString>> answers;
    QStringList asked;
};

class ScriptedFilePrompts : public VOFilePrompts {
public:
    std::optional<QString> OpenFile(QWidget*, const QString& title, const QString&,
                                    const QString&) override
    {
        titles.append(title);
        return files.isEmpty() ? std::nullopt : files.dequeue();
    }
    std::optional<QString> ChooseFolder(QWidget*, const QString& title) override
    {
        titles.append(title);
        return folders.isEmpty() ? std::nullopt : folders.dequeue();
    }

    QQueue<std::optional<QString>> files;
    QQueue<std::optional<QString>> folders;
    QStringList titles;
};

/// Clicks the button with control id `id`.
inline void ClickCtl(QDialog* dialog, int id)
{
    auto* button = FindCtl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

/// The action of a user who confirms the data-source type page, choosing `type` first unless
/// it is empty (the preset type then stands).
inline std::function<void(QDialog*)> ChooseType(const QString& type = {})
{
    return [type](QDialog* dialog) {
        auto* types = FindCtl<QComboBox>(dialog, 2023);
        ASSERT_NE(types, nullptr);
        if (!type.isEmpty()) {
            types->setCurrentIndex(types->findText(type));
        }
        ClickCtl(dialog, 1);
    };
}

} // namespace dbtest
