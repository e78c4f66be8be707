// The handheld program's window: the shell's main frame in its handheld build, over the
// database of a device, with the handheld's resource library and command ids.

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/record_query.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/widgets/device_file_dialog.h"
#include "core/widgets/template_dialog.h"
#include "handheld/handheld_app.h"
#include "handheld/handheld_startup.h"
#include "platform/control_id.h"
#include "platform/file_writing.h"
#include "platform/registry_store.h"
#include "platform/resource_library.h"
#include "resources/command_ids.h"
#include "shell/base/program_menu.h"
#include "shell/commands/post_export_prompt.h"
#include "shell/context_tree/context_tree_model.h"
#include "shell/context_tree/context_tree_view.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/splitter_window.h"
#include "shell/frame/toolbar_dropdown.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "shell/options/font_picker.h"
#include "shell/record_list/record_list_model.h"
#include "shell/record_list/record_list_view.h"
#include "tests/exchange/csv_test_support.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// An unopenable file gives the same empty array as an empty one, so a test that compares contents
// must first make sure there are some, or accept that both reads may find no file.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own running handheld program on a device with three time records, two for
// Acme and one for Beta. The device outlives the program object, so a test can reset m_app, change
// the device's files or make writes fail, and call StartProgram() again to see what a restart
// reads. Frame(), Tree() and ListRows() are usable only while m_app is set.
class HandheldWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // The library has to be loaded before its module can be installed as the resource source,
        // and both must be done before the window is built, whose texts and menus come from it.
        ASSERT_TRUE(m_library.Load(QStringLiteral(HOURLOOM_HOST_PROGRAMS "/handheld")))
            << m_library.ErrorString().toStdString();
        m_resources = std::make_unique<Resources>(m_library.Module());
        // A failed ASSERT inside a helper only leaves the helper; this wrapper stops SetUp as
        // well, before records are added through a null m_app.
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        for (const char* client : {"Acme", "Beta", "Acme"})
            handheldtest::AddTimeRecord(*m_app, QString::fromLatin1(client));
        Frame().show();
        Frame().RefreshAll();
        // Every record, whatever its day: QuickNav's "All" under its handheld id.
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_QUICKNAV_ALL));
    }

    /// The program's start on the device: its database, settings and window.
    void StartProgram()
    {
        m_app = handheldtest::OpenWindowOnDevice(m_device);
        ASSERT_NE(m_app, nullptr);
    }

    void TearDown() override
    {
        // The window goes first, while the resources it was built with are still installed. This
        // runs even if SetUp failed, when either pointer may be null, and reset() accepts that.
        m_app.reset();
        m_resources.reset();
    }

    CMainFrame& Frame() const { return *m_app->Frame(); }
    CDataTreeView& Tree() const
    {
        return *dynamic_cast<CDataTreeView*>(Frame().Splitter()->GetPaneWnd(0));
    }
    int ListRows() const { return Frame().RecordList()->Model().rowCount(); }

    using Resources = testsupport::ScopedSlot<&SetResourceModule, &GetResourceModule>;
    // Members are built in the order written, so the handheld variant is in force before the
    // device and the program exist, and they are destroyed before it. m_library likewise stands
    // ahead of m_resources, which uses its module.
    testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> m_variant{BuildVariant::Handheld};
    ResourceLibrary m_library;
    std::unique_ptr<Resources> m_resources;
    Device m_device = handheldtest::MakeInstalledDevice(QStringLiteral("window"));
    std::unique_ptr<HandheldApp> m_app;
};

TEST_F(HandheldWindow, IsTheDevicesScreenWithTheMenuBarAtTheBottom)
{
    EXPECT_EQ(Frame().size(), QSize(240, 320));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Hourloom"));
    QMenuBar* bar = Frame().WindowMenuBar();
    ASSERT_NE(bar, nullptr);
    QStringList labels;
    for (QAction* button : bar->actions()) {
        labels << button->text();
        EXPECT_NE(button->menu(), nullptr) << button->text().toStdString();
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("File"), QStringLiteral("Edit"),
                                   QStringLiteral("View"), QStringLiteral("QNav"),
                                   QStringLiteral("Mode"), QStringLiteral("Reports")}));
    EXPECT_EQ(bar->mapTo(&Frame(), QPoint(0, bar->height())).y(), Frame().height());
    // A full-screen dialog, its title strip over its client area, ends where the bar begins.
    EXPECT_EQ(bar->mapTo(&Frame(), QPoint(0, 0)).y(),
              kDeviceTitleHeight + kDeviceClientArea.height());
    // The six fit side by side: the bar offers no overflow button.
    const auto* overflow = bar->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
    // Qt gives its overflow button this name internally and may not have created it, so a missing
    // one passes like a hidden one.
    EXPECT_TRUE(overflow == nullptr || overflow->isHidden());
    EXPECT_LE(bar->actionGeometry(bar->actions().last()).right(), bar->width());
}

TEST_F(HandheldWindow, ShowsTheRecordsOfTheDeviceDatabaseInTheListAndTheTree)
{
    EXPECT_EQ(ListRows(), 3);
    const ContextTreeModel& model = Tree().Model();
    const QModelIndex root = model.index(0, 0);
    ASSERT_TRUE(root.isValid());
    QStringList clients;
    for (int row = 0; row < model.rowCount(root); ++row)
        clients << model.index(row, 0, root).data().toString();
    // Searched as text inside the joined labels, so a node may show more than the bare client
    // name.
    EXPECT_TRUE(clients.join(u'|').contains(QStringLiteral("Acme")))
        << clients.join(u'|').toStdString();
    EXPECT_TRUE(clients.join(u'|').contains(QStringLiteral("Beta")));

    // The modes under the handheld's ids; the device has no archive to switch to.
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_MODE_EXPENSE));
    EXPECT_EQ(g_nRecordKind, kRecordKindExpense);
    // The device holds time records only, so the expense list is empty, and going back must bring
    // the same three rows without a separate refresh.
    EXPECT_EQ(ListRows(), 0);
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_MODE_TIME));
    EXPECT_EQ(ListRows(), 3);
}

TEST_F(HandheldWindow, AFirstStartShowsTheTreeOverTheListAndTheListsFirstColumnsWhole)
{
    // The screen is too narrow to share its width: the tree lies over the list and takes a
    // third of the height.
    ST_SplitterWnd& splitter = *Frame().Splitter();
    EXPECT_FALSE(splitter.IsSideBySide());
    const QList<int> sizes = splitter.sizes();
    ASSERT_EQ(sizes.size(), 2);
    // One third for the tree means the list is twice as high. The 2 pixels absorb rounding: 271
    // pixels split into 90 and 181 compare 180 with 181.
    EXPECT_NEAR(sizes[0] * 2, sizes[1], 2) << sizes[0] << " " << sizes[1];

    // Each mode's columns as its column set holds them, in their order and widths, after the
    // check column; the check column, the date and the next column lie whole in the list.
    struct Case {
        int mode;
        // Captions and widths go by the same index, and the loop below reads as many columns as
        // there are captions, so both lists need the same length.
        QStringList firstCaptions;
        QList<int> firstWidths;
    };
    // The first three columns take 40 + 80 + 100 = 220 pixels in time mode and 40 + 80 + 60 = 180
    // in expense mode, under the screen's 240. The six listed take 520 and 480, so the list must
    // scroll.
    const Case cases[] = {
        {ids::ID_MODE_TIME,
         {QString(), QStringLiteral("Date"), QStringLiteral("Duration (hrs)"),
          QStringLiteral("Break (hrs)"), QStringLiteral("Eff. (hrs)"), QStringLiteral("Client")},
         {40, 80, 100, 100, 100, 100}},
        {ids::ID_MODE_EXPENSE,
         {QString(), QStringLiteral("Date"), QStringLiteral("Amount"), QStringLiteral("Client"),
          QStringLiteral("Project"), QStringLiteral("Description")},
         {40, 80, 60, 100, 100, 100}},
    };
    for (const Case& mode : cases) {
        // The third caption differs between the modes, Duration (hrs) or Amount, and so names the
        // failing one.
        SCOPED_TRACE(mode.firstCaptions.at(2).toStdString());
        ASSERT_TRUE(Frame().ExecuteCommand(mode.mode));
        const QTreeView& list = *Frame().RecordList()->DetailsView();
        ASSERT_TRUE(list.isVisible());
        const QAbstractItemModel& model = *list.model();
        EXPECT_EQ(model.columnCount(), 18);
        QStringList captions;
        QList<int> widths;
        for (int column = 0; column < mode.firstCaptions.size(); ++column) {
            captions << model.headerData(column, Qt::Horizontal).toString();
            widths << list.header()->sectionSize(column);
        }
        EXPECT_EQ(captions, mode.firstCaptions);
        EXPECT_EQ(widths, mode.firstWidths);
        const int viewport = list.viewport()->width();
        EXPECT_LE(widths[0] + widths[1] + widths[2], viewport);
        // The rest are a scroll away.
        EXPECT_GT(list.horizontalScrollBar()->maximum(), 0);
    }
}

TEST_F(HandheldWindow, TheCheckColumnShowsWhetherARowIsChecked)
{
    Frame().Splitter()->SetActivePane(1);
    QTreeView& list = *Frame().RecordList()->DetailsView();
    // The first row's check zone, inside the row's borders.
    const QRect row = list.visualRect(list.model()->index(0, 0));
    // A zone 16 pixels wide shrinks to 14, and its height loses 3, so that a border line can't
    // make the images differ or look like a drawn box.
    const QRect box = QRect(row.left(), row.top(), 16, row.height()).adjusted(1, 1, -1, -2);
    const auto checkZone = [&] {
        list.viewport()->repaint();
        return list.viewport()->grab(box).toImage();
    };
    const QImage unchecked = checkZone();
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_CHECK_ALL));
    const QImage checked = checkZone();
    EXPECT_NE(checked, unchecked);
    // Neither is a plain cell.
    for (const QImage& image : {unchecked, checked}) {
        QImage plain(image.size(), image.format());
        // Filled with the image's own first pixel, the plain copy equals it only when the whole
        // zone has one colour. So an unchecked row too must draw something there instead of
        // leaving the cell blank.
        plain.fill(image.pixel(0, 0));
        EXPECT_NE(image, plain);
    }
}

TEST_F(HandheldWindow, ExpandCollapseNeedsTheShownTreeAndASelectedNodeWithChildren)
{
    Frame().ExecuteCommand(ids::ID_REFRESH_ALL);
    const ContextTreeModel& model = Tree().Model();
    const QModelIndex root = model.index(0, 0);
    QModelIndex leaf = root;
    // Follows first children down to a node without any, however deep the tree is grouped.
    while (model.rowCount(leaf) > 0)
        leaf = model.index(0, 0, leaf);
    const auto enabledWith = [&](const QModelIndex& selected) {
        // Replaces the earlier selection, so one node at most is selected when the command's state
        // is asked for.
        Tree().selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
        return Frame().IsCommandEnabled(ids::ID_EXPAND_COLLAPSE);
    };
    EXPECT_TRUE(enabledWith(root));
    EXPECT_FALSE(enabledWith(leaf));
    Tree().selectionModel()->clearSelection();
    EXPECT_FALSE(Frame().IsCommandEnabled(ids::ID_EXPAND_COLLAPSE));

    Tree().selectionModel()->select(root, QItemSelectionModel::ClearAndSelect);
    // The record list is the active view: the window's own command works on the tree.
    Tree().collapseAll();
    // Starting from a collapsed tree, the first run must expand the root and the second collapse
    // it again.
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_EXPAND_COLLAPSE));
    EXPECT_TRUE(Tree().isExpanded(root));
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_EXPAND_COLLAPSE));
    EXPECT_FALSE(Tree().isExpanded(root));

    // The root is still selected here, so only hiding the tree can be what turns the command off.
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_TOGGLE_CONTEXT_TREE));
    EXPECT_FALSE(Frame().IsCommandEnabled(ids::ID_EXPAND_COLLAPSE));
}

TEST_F(HandheldWindow, ClosingKeepsItsStateOnTheDeviceAndLeavesTheDesktopsRegistryAlone)
{
    const QString desktopRegistry = RegistryStore::DefaultUserFile();
    // The file may be missing on the machine; then both reads are empty, and the comparison still
    // shows that closing wrote no content there.
    const QByteArray before = ReadFile(desktopRegistry);
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_MODE_EXPENSE));
    ASSERT_TRUE(Frame().close());
    EXPECT_EQ(ReadFile(desktopRegistry), before);
    const RegistryStore device = m_device.Hive(DeviceHive::CurrentUser);
    // Setting 8 (start in time mode) took the mode the window closed in.
    EXPECT_EQ(device.ReadValue(RegistryPath::Parse(
                                   QStringLiteral("Software\\Quillbrook\\HourloomKQ\\CoreRuntime")),
                               QStringLiteral("VirtualCfgObj0008")),
              RegistryValue(quint32{0}));
}

TEST_F(HandheldWindow, ClosingWhenTheDeviceRegistryRefusesTheSaveSaysSoOnceAndKeepsTheHive)
{
    const QString hive = m_device.Hive(DeviceHive::CurrentUser).FilePath();
    // A first, undisturbed close leaves a hive on the device, so there is something to keep when
    // the next save fails. The check that it isn't empty matters because ReadFile() gives an empty
    // array for a missing file too.
    ASSERT_TRUE(Frame().close());
    m_app.reset();
    const QByteArray before = ReadFile(hive);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Gives the close a changed setting to save; otherwise an unchanged hive would prove little.
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_MODE_EXPENSE));

    // Put in place after the start, so the single message counted can only come from closing.
    RecordingMessageService messages;
    SetFileStepFault([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
    // The window closes even though saving fails: the failure is told in a message and doesn't
    // keep the program open.
    ASSERT_TRUE(Frame().close());
    SetFileStepFault({});
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests()[0].text.contains(
        QFileInfo(hive).absoluteFilePath() + QStringLiteral(": ") + qt_error_string(ENOSPC)))
        << messages.Requests()[0].text.toStdString();
    EXPECT_EQ(ReadFile(hive), before);
}

TEST_F(HandheldWindow, TheNewAndBilledButtonsOpenTheirMenusAndNothingCopies)
{
    EXPECT_EQ(DropDownMenuId(ids::ID_NEW_RECORD), ids::IDR_NEW_RECORD);
    EXPECT_EQ(DropDownMenuId(ids::ID_MARK_BILLED), ids::IDR_MARK_DROPDOWN);
    EXPECT_EQ(DropDownMenuId(40077), 0);
    // Each menu shows its own texts, though the main menu shows the same commands under
    // shorter ones ("Record", "Billed"), and its items choose those commands.
    const auto texts = [](const QMenu& popup) {
        // Separators become a hyphen, and the shortcut that follows a tab in the action's text is
        // cut off, so only the wording and the grouping are compared.
        QStringList shown;
        for (const QAction* item : popup.actions())
            shown << (item->isSeparator() ? QStringLiteral("-")
                                          : item->text().section(u'\t', 0, 0));
        return shown;
    };
    const struct {
        int button;
        QStringList texts;
    } cases[] = {
        {ids::ID_NEW_RECORD,
         {"New Record", "New Template Record", "-", "New Subseq Record", "New Subseq Record w/Time",
          "-", "New Tree Context Record"}},
        {ids::ID_MARK_BILLED,
         {"Mark Billable", "Mark Billed", "-", "Mark Reimbursable", "Mark Reimbursed", "-",
          "Mark w/Receipt", "-", "Mark Exported", "Mark Not Exported"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The callback hands over the frame's own actions by command id. That lets the popup's
        // items follow the state of the commands while showing a wording of their own.
        const std::unique_ptr<COfficeXPMenu> menu = CreateDropDownMenu(
            c.button, [this](int id) { return Frame().CommandAction(id); }, &Frame());
        ASSERT_NE(menu, nullptr);
        // The entries lie in the menu's first submenu, not at its top level.
        ASSERT_NE(menu->GetSubMenu(0), nullptr);
        EXPECT_EQ(texts(*menu->GetSubMenu(0)), c.texts);
    }
    EXPECT_EQ(Frame().CommandAction(ids::ID_NEW_RECORD)->text().section(u'\t', 0, 0),
              QStringLiteral("Record"));

    const std::unique_ptr<COfficeXPMenu> mark = CreateDropDownMenu(
        ids::ID_MARK_BILLED, [this](int id) { return Frame().CommandAction(id); }, &Frame());
    QAction* reimbursable = mark->FindCommand(ids::ID_MARK_REIMBURSABLE);
    ASSERT_NE(reimbursable, nullptr);
    // A time record has nothing to reimburse: the item follows the command's state.
    Frame().RefreshAll();
    // The menu already exists when the refresh runs, so the item has to pick up the command's
    // state without the menu being built again.
    EXPECT_FALSE(reimbursable->isEnabled());
    EXPECT_EQ(reimbursable->isEnabled(),
              Frame().CommandAction(ids::ID_MARK_REIMBURSABLE)->isEnabled());
}

// The command ids in bar order. Separators have id 0, which the callers count or look for.
QList<int> BarCommands(const ToolbarButtons& buttons)
{
    QList<int> commands;
    for (const ToolbarButtonInfo& button : buttons)
        commands.append(button.commandId);
    return commands;
}

TEST_F(HandheldWindow, BarsFirstShowAllButTheirDefaultHiddenButtons)
{
    const QList<int> main = BarCommands(Frame().MainToolBar()->GetButtons());
    const QList<int> quickNav = BarCommands(Frame().QuickNavToolBar()->GetButtons());
    EXPECT_TRUE(main.contains(ids::ID_NEW_RECORD));
    EXPECT_TRUE(main.contains(ids::ID_FIND));
    for (const int hidden : {ids::ID_MARK_BILLED, ids::ID_EXPAND_COLLAPSE, ids::ID_REFRESH_ALL,
                             ids::ID_VIEW_DETAILS, ids::ID_REPORT_SAVE})
        EXPECT_FALSE(main.contains(hidden)) << hidden;
    EXPECT_TRUE(quickNav.contains(ids::ID_QUICKNAV_TODAY));
    EXPECT_TRUE(quickNav.contains(ids::ID_QUICKNAV_BILLED));
    for (const int hidden : {ids::ID_QUICKNAV_PICK_TASK, ids::ID_QUICKNAV_EXPORTED})
        EXPECT_FALSE(quickNav.contains(hidden)) << hidden;
    for (const QList<int>& bar : {main, quickNav}) {
        for (qsizetype i = 1; i < bar.size(); ++i)
            EXPECT_FALSE(bar[i] == 0 && bar[i - 1] == 0) << "two separators at " << i;
    }
    // Every button of the bar is either shown or hidden.
    const ToolbarButtonSet& set = Frame().MainToolbarButtons();
    // Separators are left out on both sides: if the saved set has 12 entries and 3 of them are
    // separators, the hidden and shown buttons must come to 9. A button in both sets or in neither
    // shifts the sum, and Hidden() must hold no separators for it to balance.
    EXPECT_EQ(BarCommands(set.Hidden()).size() + set.Visible().size() - main.count(0),
              Frame().SavedToolbarButtons().size() -
                  BarCommands(Frame().SavedToolbarButtons()).count(0));
}

TEST_F(HandheldWindow, BarsFitOneRowOfTheScreenAndDisabledButtonsShowGreyedImages)
{
    // Counts the buttons whose pixels were looked at. The check at the end fails if none was
    // disabled, as the loop would then have proved nothing about greying.
    int disabled = 0;
    for (CWrapFixedToolBar* bar : {Frame().MainToolBar(), Frame().QuickNavToolBar()}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        ASSERT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->width(), Frame().width());
        EXPECT_EQ(bar->GetRowCount(), 1);
        int tallest = 0;
        for (int i = 0; i < bar->GetButtonCount(); ++i) {
            const QRect item = bar->GetItemRect(i);
            tallest = std::max(tallest, item.height());
            EXPECT_LE(item.right(), bar->width()) << i;
        }
        // The bar may exceed its tallest button by 4 pixels at most, which leaves no room for a
        // second row.
        EXPECT_LE(bar->height(), tallest + 4);
        for (int i = 0; i < bar->GetButtonCount(); ++i) {
            QToolButton* button = bar->GetButton(i);
            if (!button || button->isEnabled())
                continue;
            ++disabled;
            // Something of the image shows, greyed: neither the bare face nor its colours.
            const QImage shot = button->grab().toImage();
            const QColor face = bar->palette().color(QPalette::Button);
            int drawn = 0;
            bool coloured = false;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor pixel = shot.pixelColor(x, y);
                    if (pixel.rgb() == face.rgb())
                        continue;
                    ++drawn;
                    // Saturation runs from 0 for pure grey to 255. A pixel of 200, 160, 160 comes
                    // to 51 and counts as coloured, while 200, 180, 180 comes to 25 and passes as
                    // grey, which leaves room for a slight tint.
                    coloured = coloured || pixel.hsvSaturation() > 40;
                }
            }
            EXPECT_GT(drawn, 4) << "button " << bar->GetItemID(i) << " is blank";
            EXPECT_FALSE(coloured) << "button " << bar->GetItemID(i) << " is not greyed";
        }
    }
    EXPECT_GT(disabled, 0);
}

TEST_F(HandheldWindow, AnUnreadableSettingsHiveGivesDefaultsAndIsKeptAsItIs)
{
    const QString hive = m_device.HiveFile(DeviceHive::CurrentUser);
    // The damaged hive holds setting 8 as 0 under a section header that is never closed. If that
    // value were taken, the program would not start in time mode, so the check for time mode below
    // shows that the default was used instead.
    const struct {
        const char* what;
        QByteArray content;
        // A size of 0 leaves the file as long as its content; another value stretches it to that
        // length.
        qint64 size;
    } cases[] = {
        {"damaged", QByteArray("[root.software\nVirtualCfgObj0008=0\n"), 0},
        // Sparse: beyond what the registry layer reads.
        {"huge", QByteArray(), 100 * 1024 * 1024},
    };
    for (const auto& c : cases) {
        // The program from SetUp or the round before must be gone before the file is overwritten,
        // and Frame() can't be used until StartProgram() has run.
        m_app.reset();
        QFile file(hive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << c.what;
        file.write(c.content);
        if (c.size) {
            ASSERT_TRUE(file.resize(c.size)) << c.what;
        }
        file.close();
        const qint64 sizeBefore = QFileInfo(hive).size();
        // In place before the start, since the message comes while the program is starting.
        RecordingMessageService messages;
        ASSERT_NO_FATAL_FAILURE(StartProgram()) << c.what;
        // The program says it could not reach its settings, once.
        ASSERT_EQ(messages.Requests().size(), 1) << c.what;
        EXPECT_TRUE(messages.Requests()[0].text.contains(
            QStringLiteral("unable to access device registry key")))
            << messages.Requests()[0].text.toStdString();
        // The settings as a first start has them: time mode, the main toolbar's first set.
        EXPECT_TRUE(GetAppCfg()->m_bStartInTimeMode) << c.what;
        EXPECT_TRUE(BarCommands(Frame().MainToolBar()->GetButtons()).contains(ids::ID_NEW_RECORD))
            << c.what;
        // Changes the mode so that closing would have a new value to store; the file must stay as
        // it is all the same.
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_MODE_EXPENSE)) << c.what;
        ASSERT_TRUE(Frame().close()) << c.what;
        EXPECT_EQ(QFileInfo(hive).size(), sizeBefore) << c.what;
        // The huge file is judged by its size alone, which spares reading 100 MB.
        if (!c.size) {
            EXPECT_EQ(ReadFile(hive), c.content) << c.what;
        }
    }
    // A missing one is made at the end with the settings the window closed with.
    m_app.reset();
    ASSERT_TRUE(QFile::remove(hive));
    RecordingMessageService messages;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // A missing hive calls for no message, unlike one that is there but can't be read.
    EXPECT_TRUE(messages.Requests().isEmpty());
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_MODE_EXPENSE));
    ASSERT_TRUE(Frame().close());
    EXPECT_EQ(m_device.Hive(DeviceHive::CurrentUser)
                  .ReadValue(RegistryPath::Parse(
                                 QStringLiteral("Software\\Quillbrook\\HourloomKQ\\CoreRuntime")),
                             QStringLiteral("VirtualCfgObj0008")),
              RegistryValue(quint32{0}));
}

TEST_F(HandheldWindow, AChosenListFontAndButtonsSurviveARestart)
{
    QString face;
    {
        // Set up before the command, which runs a modal dialog and returns only once this callback
        // has closed it.
        const testsupport::NextModalDialog pick([&face](QDialog* dialog) {
            auto* list = FindCtl<QListWidget>(dialog, 1010);
            ASSERT_GT(list->count(), 0) << "no scalable font installed";
            list->setCurrentRow(list->count() - 1);
            face = font_picker::FaceOfEntry(list->currentItem()->text());
            // The size field counts tenths of a point: 120 becomes the 12.0 points checked below.
            FindCtl<QLineEdit>(dialog, 1014)->setText(QStringLiteral("120"));
            dialog->findChild<QToolButton*>(QStringLiteral("ok"))->click();
        });
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_LIST_FONT));
    }
    EXPECT_EQ(GetAppCfg()->m_font.family(), face);
    EXPECT_DOUBLE_EQ(GetAppCfg()->m_font.pointSizeF(), 12.0);
    const LogFontSpec chosenFont = GetAppCfg()->FontSpec();
    {
        // Billed, hidden at first, goes to the end of the main toolbar.
        const testsupport::NextModalDialog add([](QDialog* dialog) {
            auto* hidden = FindCtl<QTreeWidget>(dialog, 1006);
            ASSERT_GT(hidden->topLevelItemCount(), 1);
            // The last hidden entry is the one added; the check after the dialog confirms that it
            // was Billed and that it landed at the end.
            hidden->setCurrentItem(hidden->topLevelItem(hidden->topLevelItemCount() - 1));
            FindCtl<QPushButton>(dialog, 1046)->click();
            dialog->findChild<QToolButton*>(QStringLiteral("ok"))->click();
        });
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_CUSTOMIZE_TOOLBAR));
    }
    const QList<int> chosenButtons = BarCommands(Frame().MainToolBar()->GetButtons());
    EXPECT_EQ(chosenButtons.last(), ids::ID_MARK_BILLED);
    {
        // Cancel leaves the Quick Nav bar as it was.
        const QList<int> before = BarCommands(Frame().QuickNavToolBar()->GetButtons());
        const testsupport::NextModalDialog cancel([](QDialog* dialog) {
            auto* visible = FindCtl<QTreeWidget>(dialog, 1048);
            // Acts on the first shown entry before leaving through control 2, the standard Cancel
            // id, so that the unchanged bar has something to prove.
            visible->setCurrentItem(visible->topLevelItem(0));
            FindCtl<QPushButton>(dialog, 1004)->click();
            FindCtl<QPushButton>(dialog, 2)->click();
        });
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_CUSTOMIZE_QUICKNAV_BAR));
        EXPECT_EQ(BarCommands(Frame().QuickNavToolBar()->GetButtons()), before);
    }

    // Closing saves the settings to the device. The old program object is destroyed before the new
    // one starts, so the font and buttons compared below have to come from there.
    ASSERT_TRUE(Frame().close());
    m_app.reset();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_EQ(GetAppCfg()->m_font.family(), face);
    EXPECT_EQ(GetAppCfg()->FontSpec(), chosenFont);
    EXPECT_EQ(BarCommands(Frame().MainToolBar()->GetButtons()), chosenButtons);
}

TEST_F(HandheldWindow, BackupAndRestoreUnderItsIdsRoundTripThroughMyDocuments)
{
    RecordingMessageService messages;
    const QString documents =
        QDir(m_device.FileSystemRoot()).filePath(QStringLiteral("My Documents"));
    // The device's save dialog proposes its name in the documents folder itself; its open
    // dialog lists the files there, and the test opens the one saved.
    QString chosen;
    // Serves both dialogs. Only the save dialog has a name field, so finding it takes the first
    // branch and stores the proposed path in chosen; the open dialog takes the second and picks
    // the file of that name. The backup must therefore run before the restore.
    const auto takeProposed = [&](QDialog* dialog) {
        if (auto* name = FindCtl<QLineEdit>(dialog, device_files::kNameId)) {
            EXPECT_EQ(FindCtl<QComboBox>(dialog, device_files::kFolderId)->currentIndex(), 0);
            chosen = QDir(documents).filePath(name->text() + QStringLiteral(".hlm"));
        } else {
            auto* files = FindCtl<QTreeWidget>(dialog, device_files::kFilesId);
            ASSERT_NE(files, nullptr);
            const QList<QTreeWidgetItem*> found =
                files->findItems(QFileInfo(chosen).fileName(), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            files->setCurrentItem(found.first());
        }
        dialog->findChild<QToolButton*>(QStringLiteral("ok"))->click();
    };
    {
        const testsupport::NextModalDialog next(takeProposed);
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_BACKUP));
    }
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].caption, QStringLiteral("Backup Complete"));
    // Canonical paths make the comparison hold when the device's root is reached through a
    // symbolic link.
    EXPECT_EQ(QFileInfo(chosen).dir().canonicalPath(), QDir(documents).canonicalPath());
    // The messages name the file as the device writes it, never by its path on the host.
    const QString shown = QStringLiteral("\\My Documents\\") + QFileInfo(chosen).fileName();
    EXPECT_TRUE(messages.Requests()[0].text.contains(shown))
        << messages.Requests()[0].text.toStdString();
    EXPECT_FALSE(messages.Requests()[0].text.contains(m_device.FileSystemRoot()));
    const QByteArray backup = ReadFile(chosen);
    // Four blocks of the device's three records, their texts UTF-16LE.
    EXPECT_TRUE(backup.contains(QByteArray("A\0c\0m\0e\0", 8)));
    EXPECT_TRUE(backup.endsWith(QByteArray(12, '\xff')));

    // Added after the backup, so the restore has to take it away again: four rows before, three
    // after.
    CTRecord added;
    added.GenUnique();
    added.m_strClient = QStringLiteral("Gamma");
    added.m_Date.Set(3, 14, 2026);
    ASSERT_EQ(m_app->Document()->AddRecord(added, 0, 0, 0), 1);
    Frame().RefreshAll();
    ASSERT_EQ(ListRows(), 4);
    // One Yes for each question of the restore. Together with the backup's message and the final
    // one they make the four requests counted below: 0 is the backup, 1 and 2 are the questions, 3
    // is the completion.
    messages.Answer(IDYES);
    messages.Answer(IDYES);
    {
        const testsupport::NextModalDialog next(takeProposed);
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_RESTORE));
    }
    ASSERT_EQ(messages.Requests().size(), 4);
    EXPECT_TRUE(messages.Requests()[1].text.contains(QStringLiteral("Contains: 3 record(s)")))
        << messages.Requests()[1].text.toStdString();
    EXPECT_TRUE(messages.Requests()[1].text.contains(shown));
    EXPECT_TRUE(messages.Requests()[3].text.contains(shown));
    EXPECT_EQ(messages.Requests()[3].caption, QStringLiteral("Restore Complete"));
    EXPECT_EQ(ListRows(), 3);
}

TEST_F(HandheldWindow, ExportWritesLfLinesIntoMyDocumentsAndCarriesOutTheHandheldsChoice)
{
    RecordingMessageService messages;
    int choice = 1;
    // The prompt reads choice through a reference, so setting it in the loop changes the next
    // answer without installing another prompt.
    const testsupport::ScopedSlot<&SetPostExportPrompt> prompt([&choice] { return choice; });
    const QString documents =
        QDir(m_device.FileSystemRoot()).filePath(QStringLiteral("My Documents"));
    const QString path = QDir(documents).filePath(QStringLiteral("HLM Time Export.csv"));
    // The choices the handheld does not offer (4 and 5: the moves) change nothing; 3 marks the
    // records exported and 2 deletes them.
    const struct {
        // The order of the cases matters: deletion comes last, since it leaves no records for
        // another round, and marking comes after the two choices that must leave the records
        // unmarked. After the deletion no record is left to compare the exported value with.
        int choice;
        int rowsAfter;
        bool exported;
    } cases[] = {{4, 3, false}, {5, 3, false}, {3, 3, true}, {2, 0, false}};
    // The commands on checked records act while the record list is the active pane.
    Frame().Splitter()->SetActivePane(1);
    for (const auto& c : cases) {
        choice = c.choice;
        // Checked anew in each round, so a round doesn't rest on the checks the one before left.
        for (int row = 0; row < ListRows(); ++row) {
            Frame().RecordList()->Model().SetChecked(row, true);
        }
        // Each export to a new file: replacing one asks first.
        QFile::remove(path);
        csvtest::ScriptedFilePrompts files(path);
        {
            const testsupport::NextModalDialog format([](QDialog* dialog) {
                dialog->findChild<QToolButton*>(QStringLiteral("ok"))->click();
            });
            ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_EXPORT_RAW_DATA)) << c.choice;
        }
        EXPECT_EQ(files.proposedName, QDir(documents).filePath(QStringLiteral("HLM Time Export")));
        const QByteArray written = ReadFile(path);
        EXPECT_FALSE(written.contains('\r')) << c.choice;
        // Three records give four lines. The count holds for the deleting round too, so the file
        // must have been written before the records go.
        EXPECT_EQ(written.count('\n'), 4) << c.choice;
        EXPECT_EQ(ListRows(), c.rowsAfter) << c.choice;
        // The cache keeps the position of the walk itself: GetFirst() starts it and GetNext()
        // moves on until null. The cast to a reference throws if a record isn't a time record.
        for (const CVORec* r = m_app->Document()->GetCache().GetFirst(); r;
             r = m_app->Document()->GetCache().GetNext()) {
            EXPECT_EQ(dynamic_cast<const CTRecord&>(*r).m_bExported, c.exported) << c.choice;
        }
    }
}

TEST_F(HandheldWindow, MarksPeriodsAndModesRunUnderTheHandheldsIdsAndDesktopOnlyCommandsAreAbsent)
{
    RecordingMessageService messages;
    Frame().Splitter()->SetActivePane(1);
    const auto checkAll = [this] {
        for (int row = 0; row < ListRows(); ++row)
            Frame().RecordList()->Model().SetChecked(row, true);
    };
    // The handheld's mark ids, each with the flags every checked time record has after it.
    const struct {
        // The flags are the state after all the rows so far, not the effect of one command: 40055
        // adds billed to the billable set before, 32841 adds exported, and 32842 takes only
        // exported away. Reordering the rows would change the expected values.
        int command;
        bool billable;
        bool billed;
        bool exported;
    } marks[] = {{32838, true, false, false},
                 {40055, true, true, false},
                 {32841, true, true, true},
                 {32842, true, true, false}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.command);
        checkAll();
        // One Yes is queued for each mark, and the count of unused answers shows that the command
        // did ask.
        messages.Answer(IDYES);
        ASSERT_TRUE(Frame().ExecuteCommand(m.command));
        EXPECT_EQ(messages.UnusedAnswers(), 0);
        for (const CVORec* r = m_app->Document()->GetCache().GetFirst(); r;
             r = m_app->Document()->GetCache().GetNext()) {
            const auto& record = dynamic_cast<const CTRecord&>(*r);
            EXPECT_EQ(record.m_bBillable, m.billable);
            EXPECT_EQ(record.m_bBilled, m.billed);
            EXPECT_EQ(record.m_bExported, m.exported);
        }
    }
    // The expense-only marks stay off in time mode, checked rows or not.
    checkAll();
    // Brings the actions up to date with the checks just set, so a disabled mark is due to the
    // mode and not to a lack of checked rows.
    Frame().UpdateCommandStates();
    for (const int expenseOnly : {32839, 40058, 32840})
        EXPECT_FALSE(Frame().CommandAction(expenseOnly)->isEnabled()) << expenseOnly;

    // The QuickNav periods under the handheld's ids.
    const struct {
        int command;
        int period;
    } periods[] = {{32798, RecordQuery::kToday},
                   {32799, RecordQuery::kWeek},
                   {32800, RecordQuery::kTwoWeeks},
                   {32801, RecordQuery::kMonth},
                   {32802, RecordQuery::kAll}};
    for (const auto& p : periods) {
        ASSERT_TRUE(Frame().ExecuteCommand(p.command)) << p.command;
        EXPECT_EQ(m_app->Document()->GetTimeFilter().m_nPeriodKind, p.period) << p.command;
    }

    // Expense and back to time under the shared ids; the archive, move, user, help and data
    // source commands of the desktop are not there.
    ASSERT_TRUE(Frame().ExecuteCommand(40012));
    EXPECT_EQ(g_nRecordKind, kRecordKindExpense);
    ASSERT_TRUE(Frame().ExecuteCommand(40011));
    EXPECT_EQ(g_nRecordKind, kRecordKindTime);
    // ExecuteCommand() must return false for these ids. The record set is looked at afterwards to
    // show that the attempts left the active records in place.
    for (const int desktopOnly : {40134, 40135, 40144, 40102, 40109, 40119})
        EXPECT_FALSE(Frame().ExecuteCommand(desktopOnly)) << desktopOnly;
    EXPECT_EQ(g_nRecordSet, kRecordSetActive);
}

} // namespace
