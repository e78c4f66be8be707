#include "handheld/handheld_frame.h"

#include "core/values/resource_strings.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/device_input.h"
#include "core/widgets/template_dialog.h"
#include "handheld/popup_placement.h"
#include "resources/command_ids.h"
#include "resources/resource_module.h"
#include "resources/string_ids.h"
#include "shell/frame/frame_ids.h"
#include "shell/frame/splitter_pane_state.h"
#include "shell/frame/splitter_window.h"
#include "shell/frame/toolbar_dropdown.h"
#include "shell/frame/wrap_fixed_toolbar.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace frame_ids;

namespace {

/// The device's toolbar buttons: its small images with a 3-pixel rim, and narrow separators, so
/// that a bar of a dozen buttons fits one row of the screen's width. Its bitmaps have one strip;
/// the bar greys a disabled button's image itself.
constexpr int kToolbarImageSize = 10;
const FrameToolbarLook kToolbarLook{kToolbarImageSize, QSize(6, 6), 6, true};
/// The device's screen, which the window fills.
constexpr QSize kHandheldScreen(240, 320);

} // namespace

bool HandheldFrame::CreateScreen()
{
    if (!CreateToolBars())
        return false;
    CreateBarsArea();
    m_sharePanesAtShow =
        ProfileString(SplitterProfileSection(), SplitterProfileEntry(0), QString()).isEmpty();
    CreateClient(false);
    RestoreLayout();
    LayOutScreen();
    return true;
}

void HandheldFrame::showEvent(QShowEvent* event)
{
    CMainFrame::showEvent(event);
    if (!m_sharePanesAtShow)
        return;
    m_sharePanesAtShow = false;
    // The desktop's first pane sizes are pixels of a large window. On the device's screen the
    // tree takes a third of the room and the record list the rest, so that the list shows its
    // first columns whole; the sizes the user leaves are saved as on the desktop.
    ST_SplitterWnd* splitter = Splitter();
    if (!splitter || splitter->count() != 2)
        return;
    const int room = splitter->IsSideBySide() ? splitter->width() : splitter->height();
    const int tree = (room - splitter->handleWidth()) / 3;
    splitter->setSizes({tree, room - splitter->handleWidth() - tree});
}

bool HandheldFrame::CreateToolBars()
{
    // One strip of images each, in all states.
    const auto imageCount = [](int bitmapId) {
        const ResourceModule* module = GetResourceModule();
        return module ? module->LoadBitmap(bitmapId).width() / kToolbarImageSize : 0;
    };
    const auto create = [&](int barId, int resourceId, int bitmapId) {
        return CreateToolBar(barId, resourceId, {bitmapId, 0, 0}, imageCount(bitmapId),
                             kToolbarLook);
    };
    m_mainToolBar = create(ID_MAIN_TOOLBAR, ids::IDR_MAIN_TOOLBAR, ids::IDB_MAIN_TOOLBAR);
    m_quickNavToolBar =
        create(ID_QUICKNAV_TOOLBAR, ids::IDR_QUICKNAV_TOOLBAR, ids::IDB_QUICKNAV_TOOLBAR);
    m_reportToolBar = create(ID_REPORT_TOOLBAR, ids::IDR_REPORT_TOOLBAR, ids::IDB_REPORT_TOOLBAR);
    if (!m_mainToolBar || !m_quickNavToolBar || !m_reportToolBar)
        return false;
    for (const int command : {kNewRecordCommand, kMarkBilledCommand})
        m_mainToolBar->SetButtonDropDown(command);
    m_savedButtons = m_mainToolBar->GetButtons();
    connect(m_mainToolBar, &CWrapFixedToolBar::DropDown, this, [this](int command) {
        OnToolbarDropDown(
            *m_mainToolBar, command, [this](int id) { return CommandAction(id); }, this);
    });
    RestoreToolbarButtonSets();
    return true;
}

void HandheldFrame::RestoreToolbarButtonSets()
{
    using namespace ids;
    // What a first start hides of each bar.
    const QList<int> mainHidden = {
        ID_MARK_BILLED,         ID_EXPAND_COLLAPSE,  ID_TOGGLE_INFO_BAR, ID_TOGGLE_QUICKNAV_BAR,
        ID_TOGGLE_CONTEXT_TREE, ID_SPLIT_HORIZONTAL, ID_SPLIT_VERTICAL,  ID_VIEW_SMALL_ICONS,
        ID_VIEW_DETAILS,        ID_REFRESH_ALL,      ID_REPORT_SAVE};
    const QList<int> quickNavHidden = {
        ID_QUICKNAV_PICK_SUBPROJECT, ID_QUICKNAV_PICK_TASK, ID_QUICKNAV_PICK_DESCRIPTION,
        ID_QUICKNAV_PICK_PAYMENT,    ID_QUICKNAV_BILLABLE,  ID_QUICKNAV_REIMBURSABLE,
        ID_QUICKNAV_REIMBURSED,      ID_QUICKNAV_RECEIPT,   ID_QUICKNAV_EXPORTED};
    const QString name = GetResString(IDS_BUTTON_OPTIONS);
    const struct {
        ToolbarButtonSet& set;
        CWrapFixedToolBar* bar;
        int section;
        const QList<int>& defaults;
    } bars[] = {{m_mainButtons, m_mainToolBar, IDS_MAINTOOLBAR, mainHidden},
                {m_quickNavButtons, m_quickNavToolBar, IDS_NAVTOOLBAR, quickNavHidden}};
    for (const auto& bar : bars) {
        bar.set.Attach(bar.bar->GetButtons(), bar.bar);
        const QList<int> stored = ToolbarButtonSet::ReadStoredIds(GetResString(bar.section), name);
        if (bar.set.Restore(stored, bar.defaults))
            bar.set.Apply();
    }
}

void HandheldFrame::SaveBars() const
{
    const QString name = GetResString(ids::IDS_BUTTON_OPTIONS);
    m_mainButtons.Save(GetResString(ids::IDS_MAINTOOLBAR), name);
    m_quickNavButtons.Save(GetResString(ids::IDS_NAVTOOLBAR), name);
}

void HandheldFrame::LayOutScreen()
{
    // The device shows no status bar: the information bar says what it would.
    statusBar()->hide();
    // The title strip across the top of the screen, above the bars.
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("titleStrip"));
    title->setContentsMargins(4, 2, 4, 2);
    title->setStyleSheet(QStringLiteral("background: #0a246a; color: white; font-weight: bold;"));
    // The input panel's button at the right of the strip puts the panel up and down.
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 2, 0);
    titleLayout->addStretch(1);
    auto* panelButton = new QToolButton(title);
    panelButton->setObjectName(QStringLiteral("inputPanelButton"));
    panelButton->setText(QStringLiteral("abc"));
    panelButton->setToolTip(GetResString(ids::IDS_INPUT_PANEL_TIP));
    panelButton->setCheckable(true);
    panelButton->setFocusPolicy(Qt::NoFocus);
    titleLayout->addWidget(panelButton);
    auto* bars = qobject_cast<QVBoxLayout*>(menuWidget()->layout());
    if (bars)
        bars->insertWidget(0, title);
    // The menu bar lies under the panes, across the bottom of the screen.
    QMenuBar* bar = WindowMenuBar();
    if (bars)
        bars->removeWidget(bar);
    auto* screen = new QWidget(this);
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(takeCentralWidget(), 1);
    bar->setParent(screen);
    bar->setObjectName(QStringLiteral("menuBar"));
    // Six buttons share the screen's width, in the device's small font.
    QFont font = bar->font();
    font.setPointSize(8);
    bar->setFont(font);
    bar->setStyleSheet(QStringLiteral("QMenuBar::item { padding: 2px 2px; }"));
    // The full-screen dialogs fill the screen down to the menu bar, which keeps its height.
    bar->setFixedHeight(kHandheldScreen.height() - kDeviceTitleHeight - kDeviceClientArea.height());
    layout->addWidget(bar);
    setCentralWidget(screen);
    setFixedSize(kHandheldScreen);
    // The menu bar's pop-ups open above it, and every pop-up keeps within the screen.
    new PopupPlacement(*this, *bar);
    // The input panel docks above the menu bar.
    m_inputPanel = new InputPanel(this, bar);
    connect(panelButton, &QToolButton::toggled, m_inputPanel, [](bool up) {
        if (up)
            ShowInputPanel();
        else
            HideInputPanel();
    });
    connect(m_inputPanel, &InputPanel::stateChanged, panelButton, &QToolButton::setChecked);
}
