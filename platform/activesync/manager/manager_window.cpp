/*
 * Shows the link's state and a synchronisation's progress, driven by its owner: BeginSync, any
 * number of ShowStep, then EndSync, with ShowStatus allowed at any point. The flags m_setUp and
 * m_syncing decide what the step line and the button show.
 */
#include "platform/activesync/manager/manager_window.h"

#include "ui_manager_window.h"

ManagerWindow::ManagerWindow(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::ManagerWindow>())
{
    m_ui->setupUi(this);
    m_ui->progressBar->setRange(0, 1);
    m_ui->progressBar->setValue(0);
    connect(m_ui->syncNowButton, &QPushButton::clicked, this, &ManagerWindow::syncRequested);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QWidget::hide);
}

// Defined here because destroying m_ui needs the complete Ui::ManagerWindow, which the header only
// declares.
ManagerWindow::~ManagerWindow() = default;

void ManagerWindow::ShowStatus(const ManagerStatus& status)
{
    m_ui->deviceValue->setText(status.device);
    m_ui->connectionValue->setText(status.connection);
    m_ui->partnershipValue->setText(status.partnership);
    m_ui->databasesValue->setText(status.databases);
    m_ui->lastSyncValue->setText(status.lastSync);
    // Set before ShowProgress, which reads it; during a run the step line is left alone.
    m_setUp = status.setUp;
    if (!m_syncing)
        ShowProgress(status.lastResult);
    m_canSync = status.canSync;
    m_ui->syncNowButton->setEnabled(m_canSync && !m_syncing);
}

void ManagerWindow::BeginSync()
{
    m_syncing = true;
    m_ui->syncNowButton->setEnabled(false);
    // An empty range makes Qt draw a busy bar without a percentage.
    m_ui->progressBar->setRange(0, 0);
    ShowProgress(QString());
}

void ManagerWindow::ShowStep(const QString& step)
{
    if (m_setUp)
        m_ui->stepLabel->setText(step);
}

void ManagerWindow::EndSync(const QString& summary)
{
    // Cleared first, since ShowProgress would otherwise blank the summary.
    m_syncing = false;
    m_ui->progressBar->setRange(0, 1);
    m_ui->progressBar->setValue(1);
    ShowProgress(summary);
    m_ui->syncNowButton->setEnabled(m_canSync);
}

void ManagerWindow::ShowProgress(const QString& outcome)
{
    // Without a synchronisation set up, a bar and an earlier outcome would only suggest that
    // something was or is being synchronised.
    m_ui->progressBar->setVisible(m_setUp);
    m_ui->stepLabel->setText(m_setUp ? (m_syncing ? QString() : outcome) : NotSetUpText());
}

void ManagerWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit hidden();
}
