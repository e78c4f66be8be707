#pragma once

// The option dialogs over the configuration: pulldown auto-save, the Options sheet with its
// Basic and Advanced pages, and the column chooser for the record list and the context tree.
// Each reads the configuration when it opens and writes it back directly.

#include "core/widgets/property_sheet.h"

#include <QDialog>

#include <memory>

class CColSet;
class CHLMAppCfg;
class ColumnChooser;
class QListWidget;
class TerminologyMap;
struct OptionsControls;
struct RoundingSetting;

namespace Ui {
class AutoSaveOptionsDialog;
class ColumnOptionsDialog;
class OptionsAdvancedPage;
class OptionsBasicPage;
} // namespace Ui

/// Which values typed into a record are added to their field's pulldown list.
class AutoSaveOptionsDlg : public QDialog {
public:
    static constexpr int kDialogId = 267;

    /// `terms` relabels the check boxes with the user's terms; null keeps the default labels.
    AutoSaveOptionsDlg(QWidget* owner, CHLMAppCfg& config, const TerminologyMap* terms);
    ~AutoSaveOptionsDlg() override;

    /// 1 after OK, 2 after Cancel.
    int DoModal();
    void accept() override;

private:
    std::unique_ptr<Ui::AutoSaveOptionsDialog> m_ui;
    CHLMAppCfg& m_config;
};

/// Confirmations, tray, week start and rounding (the handheld's page has no tray). A rounding
/// setting is stored as soon as its mode is chosen, so it stays even when the sheet is cancelled.
class OptionsBasicPage : public PropertyPage {
public:
    static constexpr int kDialogId = 129;

    OptionsBasicPage(CHLMAppCfg& config, QWidget* parent);
    ~OptionsBasicPage() override;
    bool OnApply() override;

private:
    void ShowRounding(const RoundingSetting& setting);
    void ReadRounding(const RoundingSetting& setting);

    std::unique_ptr<Ui::OptionsBasicPage> m_ui;
    CHLMAppCfg& m_config;
    /// Built from the handheld's template.
    bool m_device;
    const OptionsControls& m_controls;
};

/// Odometer, duration, timers, QuickBooks dates, the export's user name and the time display;
/// on the handheld odometer, duration, timers, the refresh after a synchronisation and the
/// time display.
class OptionsAdvancedPage : public PropertyPage {
public:
    static constexpr int kDialogId = 224;

    OptionsAdvancedPage(CHLMAppCfg& config, QWidget* parent);
    ~OptionsAdvancedPage() override;
    bool OnApply() override;

private:
    std::unique_ptr<Ui::OptionsAdvancedPage> m_ui;
    CHLMAppCfg& m_config;
    /// Built from the handheld's template.
    bool m_device;
    const OptionsControls& m_controls;
};

/// The "Options" sheet with its Basic and Advanced pages, not yet shown.
std::unique_ptr<PropertySheet> CreateOptionsSheet(QWidget* owner, CHLMAppCfg& config);

/// The column chooser; see `ColumnChooser` for the modes. The buttons change the set at once,
/// so Cancel keeps what they changed.
class ColumnOptionsDlg : public QDialog {
public:
    static constexpr int kDialogId = 128;
    static constexpr int kHiddenListId = 1006;
    static constexpr int kShownListId = 1048;
    static constexpr int kHideButtonId = 1004;
    static constexpr int kShowButtonId = 1046;
    static constexpr int kUpButtonId = 1007;
    static constexpr int kDownButtonId = 1047;

    ColumnOptionsDlg(QWidget* owner, CColSet& columns, int mode);
    ~ColumnOptionsDlg() override;

    /// 1 after OK, 2 after Cancel.
    int DoModal();

private:
    void Fill();
    void HideSelected();
    void ShowSelected();
    void Move(bool down);
    void TellNoSelection(bool right);

    std::unique_ptr<Ui::ColumnOptionsDialog> m_ui;
    std::unique_ptr<ColumnChooser> m_chooser;
    QListWidget* m_shownList = nullptr;
    QListWidget* m_hiddenList = nullptr;
};
