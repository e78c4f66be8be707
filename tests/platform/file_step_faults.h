#pragma once

// Runs a save once for every file step it takes, failing that one step, so that a test can
// check what each failure leaves; then once with nothing failing.

#include "platform/file_writing.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace filefaults {

struct InjectedFault {
    int at = 0; // which step failed, counted from 1
    FileStep step = FileStep::Write;
};

/// Calls `save` with the `at`-th file step failing with `error`, for at = 1, 2, … until a run
/// takes fewer steps than that; `check` is called after each failed run. Gives the number of
/// steps the save takes when nothing fails (the last run, which nothing failed).
inline int ForEachFailingStep(const std::function<void()>& save,
                              const std::function<void(const InjectedFault&)>& check, int error)
{
    constexpr int kMostSteps = 1000;
    for (int at = 1; at <= kMostSteps; ++at) {
        int steps = 0;
        std::optional<InjectedFault> injected;
        SetFileStepFault([&](FileStep step) {
            if (++steps != at)
                return 0;
            injected = InjectedFault{at, step};
            return error;
        });
        save();
        SetFileStepFault({});
        if (!injected)
            return steps;
        check(*injected);
    }
    ADD_FAILURE() << "the save takes more than " << kMostSteps << " file steps";
    return kMostSteps;
}

/// The names in `folder`, hidden ones included: what a failed save must not add to.
inline QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

/// Every entry below `folder`, each file with its bytes in hex: what must not change at all.
inline QStringList FolderTree(const QString& folder)
{
    QStringList tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        tree.append(path + u'=' + QString::fromLatin1(bytes.toHex()));
    }
    tree.sort();
    return tree;
}

} // namespace filefaults
