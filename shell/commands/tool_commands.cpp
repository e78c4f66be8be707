#include "shell/commands/tool_commands.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/document/update_hints.h"
#include "core/pulldowns/terminology_dialog.h"
#include "core/values/log_font_spec.h"
#include "core/widgets/window_helpers.h"
#include "platform/registry_store.h"
#include "resources/command_ids.h"
#include "shell/base/command_table.h"
#include "shell/commands/about_box.h"
#include "shell/commands/help_commands.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/toolbar_customizer.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "shell/options/button_options_dialog.h"
#include "shell/options/custom_keyboard_dialog.h"
#include "shell/options/customize_toolbar_dialog.h"
#include "shell/options/font_picker.h"
#include "shell/record_list/record_list_view.h"

namespace {

/// Toolbar 104's owner during customisation: offers the saved buttons, lets the bar take each
/// change, and keeps the arrangement in the user's registry.
class MainToolBarCustomizeHost : public ToolbarCustomizeHost {
public:
    explicit MainToolBarCustomizeHost(CMainFrame& frame)
        : m_frame(frame)
    {
    }

    bool GetButtonInfo(int index, ToolbarButtonInfo& info) const override
    {
        return m_frame.GetToolbarButtonInfo(index, info);
    }
    // Buttons may come and go while the bar is docked; the window's bars never float.
    bool QueryInsert(int) const override { return !m_frame.MainToolBar()->IsFloating(); }
    bool QueryDelete(int) const override { return !m_frame.MainToolBar()->IsFloating(); }
    void ToolbarChange(const ToolbarButtons& buttons) override
    {
        m_frame.MainToolBar()->SetButtons(buttons);
    }
    ToolbarButtons Reset() override
    {
        // Without a usable stored arrangement the bar goes back to the one it was loaded with.
        return ReadToolbarArrangement(RegistryStore(RegistryStore::DefaultUserFile()),
                                      MainToolBarKey(), ButtonOptionsValueName(),
                                      m_frame.SavedToolbarButtons())
            .value_or(m_frame.SavedToolbarButtons());
    }
    void EndCustomize(const ToolbarButtons&) override { m_frame.SaveMainToolBarState(); }

private:
    CMainFrame& m_frame;
};

} // namespace

int DoMainWndTerminology(QWidget* owner)
{
    HourloomAppObject* app = GetAppObject();
    PulldownInfoCache* cache = app ? app->GetPulldownCache() : nullptr;
    TerminologySetupDlg dialog(owner, cache ? app->GetTerminologyMap() : nullptr, cache);
    dialog.DoModal();
    if (!dialog.IsChanged())
        return 0;
    RefreshTerminology();
    return 1;
}

int DoMainWndChooseListFont(QWidget* owner)
{
    CHLMAppCfg* config = GetAppCfg();
    if (!config)
        return 0;
#ifdef HOURLOOM_HANDHELD
    // The device's own picker over its scalable fonts, in tenths of a point.
    const std::optional<FontChoice> choice = ShowFontPickerDialog(owner);
    if (!choice)
        return 0;
    config->m_font = ChoiceFont(*choice);
#else
    LogFontSpec font = config->FontSpec();
    if (PickFont(owner, font) != 1)
        return 0;
    config->m_font = font.ToFont();
#endif
    SaveListLayout(true);
    return 1;
}

int DoMainWndCustomizeToolbar(CMainFrame& frame)
{
    MainToolBarCustomizeHost host(frame);
    ToolbarCustomizer customizer(host, frame.MainToolBar()->GetButtons());
    CCustomizeToolbarDlg dialog(
        customizer, [&frame](int image) { return frame.MainToolBar()->GetImage(image); }, &frame);
    dialog.exec();
    return 1;
}

int DoMainWndButtonOptions(CMainFrame& frame, ToolbarButtonSet& set)
{
    CWrapFixedToolBar* bar = set.Toolbar();
    if (!bar)
        return 0;
    const int result = RunButtonOptionsDialog(
        set, [bar](int image) { return bar->GetImage(image); },
        [&frame](int commandId) { return frame.ToolbarButtonText(commandId); }, &frame);
    if (result == 1)
        set.Apply();
    return result;
}

int NoOpCommand(QWidget*)
{
    return 0;
}

void AddToolCommands(CommandTable& commands, CMainFrame& frame)
{
    using namespace ids;
    const auto refreshViews = [&frame] {
        frame.BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    };
    commands.On(ID_TERMINOLOGY, [&frame, refreshViews](int) {
        DoMainWndTerminology(&frame);
        // The views follow whether or not a term changed.
        refreshViews();
    });
    commands.On(ID_LIST_FONT, [&frame, refreshViews](int) {
        if (DoMainWndChooseListFont(&frame))
            refreshViews();
    });
    commands.On(ID_ABOUT, [&frame](int) { DoMainWndAbout(&frame); });
#ifdef HOURLOOM_HANDHELD
    // The handheld has no help file or keyboard customisation; its bars take their buttons
    // from the button options.
    commands.On(ID_NO_EFFECT, [&frame](int) { NoOpCommand(&frame); });
    commands.On(ID_CUSTOMIZE_TOOLBAR,
                [&frame](int) { DoMainWndButtonOptions(frame, frame.MainToolbarButtons()); });
    commands.On(ID_CUSTOMIZE_QUICKNAV_BAR,
                [&frame](int) { DoMainWndButtonOptions(frame, frame.QuickNavToolbarButtons()); });
#else
    commands.On(ID_HELP_CONTENTS, [&frame](int) { DoMainWndHelpContents(&frame); });
    commands.On(ID_HELP_INDEX, [&frame](int) { DoMainWndHelpIndex(&frame); });
    commands.On(ID_KEYBOARD_CUSTOMIZE, [&frame](int) {
        HourloomAppObject* app = GetAppObject();
        CCustomKeyboardDlg dialog(frame.KeyboardManager(),
                                  app ? &app->GetCommandInfoMap() : nullptr, &frame);
        dialog.exec();
        // The menu items show the keys as they are now.
        frame.InstallMainMenu();
    });
    commands.On(ID_CUSTOMIZE_TOOLBAR, [&frame](int) { DoMainWndCustomizeToolbar(frame); });
    for (const int command : {ID_NO_EFFECT, ID_NO_EFFECT_40007})
        commands.On(command, [&frame](int) { NoOpCommand(&frame); });
#endif
}
