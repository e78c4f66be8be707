#pragma once

// The sync manager's window: the state of the link (manager_status.h), the progress of a
// synchronisation, which cannot be stopped half-way and so has no Cancel, and a Sync Now
// button. While no synchronisation is set up it says so, with neither a progress bar nor an
// earlier synchronisation's outcome. Closing the window hides it; the manager goes on running.

#include "platform/activesync/manager/manager_status.h"

#include <QWidget>

#include <memory>

namespace Ui {
class ManagerWindow;
}

class ManagerWindow : public QWidget {
    Q_OBJECT

public:
    explicit ManagerWindow(QWidget* parent = nullptr);
    ~ManagerWindow() override;

    void ShowStatus(const ManagerStatus& status);
    /// A synchronisation begins: the button is off and the bar runs.
    void BeginSync();
    void ShowStep(const QString& step);
    /// It ended with `summary`, shown until the next one.
    void EndSync(const QString& summary);

signals:
    void syncRequested();
    /// The window was closed (hidden).
    void hidden();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    /// The bar and the line under the state, for a synchronisation running or not, showing
    /// `outcome` when none runs.
    void ShowProgress(const QString& outcome);

    std::unique_ptr<Ui::ManagerWindow> m_ui;
    bool m_syncing = false;
    bool m_canSync = false;
    bool m_setUp = false;
};
