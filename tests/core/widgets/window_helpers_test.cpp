/*
 * Checks a set of separate helpers for windows, controls, fonts, bitmaps, tree branches and
 * external tools. Most tests build the few widgets they need, call one helper and read the state
 * back. Messages to the user are caught by a recorder and modal dialogs are answered by a handler,
 * so nothing waits for a person. Bitmaps come from an overlay on the resource module, and tools
 * are small shell scripts in a scratch folder.
 */
#include "core/values/log_font_spec.h"
#include "core/values/window_placement.h"
#include "core/widgets/window_helpers.h"
#include "platform/control_id.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/overlay_resource_module.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/test_environment.h"
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

/// Writes an executable shell script that records its arguments into `<folder>/<name>.args`.
QString writeRecordingTool(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Starting the script as <path> writes its arguments to <path>.args. The single quotes keep a
    // path with blanks in one piece.
    file.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.args'\n").arg(path).toUtf8());
    // Closing writes out the buffered text, so the script is complete before anything can start
    // it.
    file.close();
    // Sets the execute right, which a newly written file does not have.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

TEST(RegionSettingsTool, FindsTheFirstKnownToolInTheSearchPath)
{
    const QString folder = testenv::scratchDir(QStringLiteral("region-tools"));
    // Only the folders passed in are searched, so a tool installed on the machine running the test
    // does not count.
    EXPECT_FALSE(FindRegionSettingsTool({folder}).has_value());

    const QString plasma = writeRecordingTool(folder, QStringLiteral("systemsettings"));
    std::optional<ExternalTool> tool = FindRegionSettingsTool({folder});
    ASSERT_TRUE(tool.has_value());
    EXPECT_EQ(tool->program, plasma);
    EXPECT_EQ(tool->arguments, QStringList{QStringLiteral("kcm_regionandlang")});

    const QString gnome = writeRecordingTool(folder, QStringLiteral("gnome-control-center"));
    tool = FindRegionSettingsTool({folder});
    ASSERT_TRUE(tool.has_value());
    // Both tools are there now and this one wins although it came second: the choice follows a
    // fixed order, not which was there first.
    EXPECT_EQ(tool->program, gnome);
    EXPECT_EQ(tool->arguments, QStringList{QStringLiteral("region")});
}

TEST(RegionSettingsTool, StartsTheToolWithItsArguments)
{
    const QString folder = testenv::scratchDir(QStringLiteral("region-start"));
    const QString gnome = writeRecordingTool(folder, QStringLiteral("gnome-control-center"));
    RecordingMessageService messages;
    EXPECT_EQ(OpenRegionalSettings(nullptr, {folder}), 1);
    EXPECT_TRUE(messages.Requests().isEmpty());
    QFile args(gnome + QStringLiteral(".args"));
    // The tool runs as a process of its own, so its output may come after the call has returned.
    // The size is checked as well, because the shell creates the file before echo fills it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return args.exists() && args.size() > 0; }, 5000));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // echo ends its line with a newline, which trimmed removes.
    EXPECT_EQ(args.readAll().trimmed(), QByteArray("region"));
}

TEST(RegionSettingsTool, WithoutAToolTellsTheUserWhereTheLocaleComesFrom)
{
    const QString folder = testenv::scratchDir(QStringLiteral("region-none"));
    RecordingMessageService messages;
    EXPECT_EQ(OpenRegionalSettings(nullptr, {folder}), 0);
    // Exactly one message stands in for the tool; ASSERT guards the access to the first entry.
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests().first().text.contains(QStringLiteral("system locale")));
}

TEST(FormatSystemError, DescribesKnownCodesAndNothingElse)
{
    QString text = QStringLiteral("stale");
    FormatSystemError(text, ENOENT);
    EXPECT_EQ(text, QStringLiteral("No such file or directory"));
    // An unknown code empties the text, so neither the previous description nor a general phrase
    // remains.
    FormatSystemError(text, 99999);
    EXPECT_TRUE(text.isEmpty());
}

TEST(InitLogFont, ClearsEverythingButHeightWeightAndQuality)
{
    LogFontSpec font;
    // These fields get values other than their defaults, so that it shows whether the call clears
    // them.
    font.width = 7;
    font.italic = 1;
    font.charSet = 4;
    font.faceName = QStringLiteral("Serif");
    InitLogFont(font, -14);
    // Begins as a default LogFontSpec, so the comparison also covers the fields not named here.
    LogFontSpec expected;
    expected.height = -14;
    expected.weight = 400;
    expected.quality = 2;
    EXPECT_EQ(font, expected);
}

TEST(ToggleTreeBranch, TogglesTheItemAndEveryDescendant)
{
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, {QStringLiteral("Acme")});
    auto* open = new QTreeWidgetItem(top, {QStringLiteral("Website")});
    auto* closed = new QTreeWidgetItem(top, {QStringLiteral("Audit")});
    auto* leafParent = new QTreeWidgetItem(closed, {QStringLiteral("Fieldwork")});
    new QTreeWidgetItem(leafParent, {QStringLiteral("Day 1")});
    new QTreeWidgetItem(open, {QStringLiteral("Design")});
    auto* other = new QTreeWidgetItem(&tree, {QStringLiteral("Other")});
    new QTreeWidgetItem(other, {QStringLiteral("Misc")});
    // One branch starts open, which tells flipping each item from setting them all alike.
    open->setExpanded(true);

    // Acme, Audit and Fieldwork open while Website, open before, closes. Other lies outside the
    // branch and stays closed.
    EXPECT_EQ(ToggleTreeBranch(&tree, top), 0);
    EXPECT_TRUE(top->isExpanded());
    EXPECT_FALSE(open->isExpanded());
    EXPECT_TRUE(closed->isExpanded());
    EXPECT_TRUE(leafParent->isExpanded());
    EXPECT_FALSE(other->isExpanded());

    // Without an item the whole tree is flipped: the Acme branch returns to its earlier state and
    // Other opens.
    ToggleTreeBranch(&tree, nullptr);
    EXPECT_FALSE(top->isExpanded());
    EXPECT_TRUE(open->isExpanded());
    EXPECT_TRUE(other->isExpanded());

    // Without a tree the call does nothing, so Acme stays closed.
    EXPECT_EQ(ToggleTreeBranch(nullptr, top), 0);
    EXPECT_FALSE(top->isExpanded());
}

TEST(DialogTexts, ReadControlsByIdWithTheBufferRules)
{
    QWidget dialog;
    auto* edit = new QLineEdit(QStringLiteral("Quarterly review"), &dialog);
    SetCtlId(edit, 1001);
    auto* label = new QLabel(QStringLiteral("Client:"), &dialog);
    SetCtlId(label, 1002);

    QString buffer = QStringLiteral("untouched");
    // A buffer size of 0 or less is answered with 1 and leaves the buffer as it was, so the return
    // value is not a length here.
    EXPECT_EQ(GetDlgItemTextSafe(&dialog, 1001, buffer, 0), 1);
    EXPECT_EQ(buffer, QStringLiteral("untouched"));
    EXPECT_EQ(GetDlgItemTextSafe(&dialog, 1001, buffer, -3), 1);
    EXPECT_EQ(buffer, QStringLiteral("untouched"));

    // The size counts a closing null as in a C buffer: 10 leaves room for 9 characters, which is
    // just "Quarterly".
    EXPECT_EQ(GetDlgItemTextSafe(&dialog, 1001, buffer, 10), 9);
    EXPECT_EQ(buffer, QStringLiteral("Quarterly"));
    EXPECT_EQ(GetDlgItemTextSafe(&dialog, 1001, buffer, 100), 16);
    // An unknown ID empties the buffer, unlike a size of 0, which leaves it untouched.
    EXPECT_EQ(GetDlgItemTextSafe(&dialog, 1999, buffer, 100), 0);
    EXPECT_TRUE(buffer.isEmpty());

    QString text;
    // The 3 does not cut the text: all 7 characters of "Client:" come back.
    EXPECT_EQ(GetDlgItemString(&dialog, 1002, text, 3), 7);
    EXPECT_EQ(text, QStringLiteral("Client:"));
    EXPECT_EQ(GetDlgItemString(&dialog, 1999, text, 3), 0);

    // A null window is allowed and gives an empty text of length 0.
    EXPECT_EQ(GetWindowTextString(text, nullptr), 0);
    EXPECT_TRUE(text.isEmpty());
}

TEST(PickFont, CancelledByTheUserShowsNoMessageAndKeepsTheFont)
{
    RecordingMessageService messages;
    LogFontSpec font;
    font.height = -12;
    font.faceName = QStringLiteral("Serif");
    const LogFontSpec before = font;
    const testsupport::NextModalDialog cancel([](QDialog* dialog) {
        // Makes sure the handler got the font dialog and not some other one before it answers.
        ASSERT_NE(qobject_cast<QFontDialog*>(dialog), nullptr);
        dialog->reject();
    });
    EXPECT_EQ(PickFont(nullptr, font), 0);
    EXPECT_EQ(font, before);
    EXPECT_TRUE(messages.Requests().isEmpty());
}

TEST(PickFont, AcceptedFontReplacesTheDescription)
{
    LogFontSpec font;
    InitLogFont(font, -12);
    QString family;
    const testsupport::NextModalDialog pick([&family](QDialog* shown) {
        auto* dialog = qobject_cast<QFontDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        // Starts from the font the dialog shows and changes only the size, so the family stays the
        // dialog's choice.
        QFont large = dialog->currentFont();
        large.setPointSize(36);
        dialog->setCurrentFont(large);
        // Read back from the dialog after the change, since the family behind "no face name"
        // depends on the system.
        family = dialog->currentFont().family();
        dialog->accept();
    });
    EXPECT_EQ(PickFont(nullptr, font), 1);
    EXPECT_FALSE(family.isEmpty());
    EXPECT_EQ(font.faceName, family);
    // Heights are negative here, so a larger font gives a smaller number. The exact value depends
    // on the screen's resolution, hence only a bound.
    EXPECT_LT(font.height, -12);
    EXPECT_EQ(font.quality, 2);
}

/// The current resource module with one extra bitmap: four 8 x 8 cells, each a solid colour,
/// with a magenta square in the middle of the second one.
class ResourceBitmaps : public ::testing::Test {
protected:
    static constexpr int kBitmapId = 4242;

    ResourceBitmaps()
    {
        QImage bitmap(32, 8, QImage::Format_RGB32);
        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)};
        // x / 8 picks the cell: columns 0 to 7 are red, 8 to 15 green, 16 to 23 blue and 24 to 31
        // nearly black.
        for (int x = 0; x < 32; ++x) {
            for (int y = 0; y < 8; ++y) {
                bitmap.setPixel(x, y, colours[x / 8]);
            }
        }
        // Columns 10 to 13 and rows 2 to 5 are columns 2 to 5 and rows 2 to 5 within the second
        // cell, so a green border of two pixels remains.
        for (int x = 10; x < 14; ++x) {
            for (int y = 2; y < 6; ++y) {
                bitmap.setPixel(x, y, qRgb(255, 0, 255));
            }
        }
        m_module.AddBitmap(kBitmapId, bitmap);
    }

    OverlayResourceModule m_module;
};

TEST_F(ResourceBitmaps, ImageListCutsCellsAndMasksTheColour)
{
    const QList<QPixmap> images =
        CreateImageListFromBitmap(kBitmapId, 8, 8, 2, QColor(255, 0, 255));
    // A bitmap 32 wide gives four cells of 8. ASSERT, because the checks below index up to 3.
    ASSERT_EQ(images.size(), 4);
    const QImage second = images[1].toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(second.size(), QSize(8, 8));
    // Pixel (3, 3) of the second cell is (11, 3) of the bitmap, inside the magenta square, and
    // must have become transparent.
    EXPECT_EQ(qAlpha(second.pixel(3, 3)), 0);
    // qRgb carries full opacity, so this also checks that the corner was not masked.
    EXPECT_EQ(second.pixel(0, 0), qRgb(0, 128, 0));
    EXPECT_EQ(images[3].toImage().pixel(7, 7), qRgb(9, 9, 9));

    EXPECT_TRUE(CreateImageListFromBitmap(999, 8, 8, 2, Qt::magenta).isEmpty());
}

TEST_F(ResourceBitmaps, DrawBitmapAtPaintsInTheBitmapsOwnSize)
{
    QImage target(40, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        // The scope ends the painter before the image's pixels are read.
        QPainter painter(&target);
        EXPECT_TRUE(DrawBitmapAt(painter, 5, 6, kBitmapId));
        EXPECT_FALSE(DrawBitmapAt(painter, 0, 0, 999));
    }
    EXPECT_EQ(target.pixel(5, 6), qRgb(255, 0, 0));
    // The last pixel of a 32 x 8 bitmap drawn at (5, 6): 5 + 31 = 36 and 6 + 7 = 13. The three
    // white pixels checked next lie just outside its right, lower and left edges.
    EXPECT_EQ(target.pixel(36, 13), qRgb(9, 9, 9));
    EXPECT_EQ(target.pixel(37, 13), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(5, 14), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(4, 6), qRgb(255, 255, 255));
}

class SavedSearchControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Owned by the dialog as its parent, as the buttons are; the fixture's pointers delete
        // nothing.
        m_combo = new QComboBox(&m_dialog);
        SetCtlId(m_combo, kSavedSearchCombo);
        // Entry 0 is the prompt and not a saved search.
        m_combo->addItems({QStringLiteral("... select"), QStringLiteral("Open invoices"),
                           QStringLiteral("Last month")});
        m_buttonA = new QPushButton(&m_dialog);
        SetCtlId(m_buttonA, kSavedSearchButtonA);
        m_buttonB = new QPushButton(&m_dialog);
        SetCtlId(m_buttonB, kSavedSearchButtonB);
    }

    QWidget m_dialog;
    QComboBox* m_combo = nullptr;
    QPushButton* m_buttonA = nullptr;
    QPushButton* m_buttonB = nullptr;
};

TEST_F(SavedSearchControls, EnablingFollowsTheSelectedEntry)
{
    struct Case {
        int selected;
        bool buttons;
    };
    // The buttons are enabled only with the prompt selected; a saved search, or no selection at
    // all (-1), disables them.
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.selected);
        // Disabled beforehand, so that the check for an enabled combo box depends on the call.
        m_combo->setEnabled(false);
        m_combo->setCurrentIndex(c.selected);
        EnableSavedSearchControls(true, &m_dialog);
        EXPECT_TRUE(m_combo->isEnabled());
        EXPECT_EQ(m_buttonA->isEnabled(), c.buttons);
        EXPECT_EQ(m_buttonB->isEnabled(), c.buttons);
    }
}

TEST_F(SavedSearchControls, DisablingSelectsThePromptSilentlyAndDisablesAll)
{
    m_combo->setCurrentIndex(2);
    // Created after the test's own selection, so that change is not counted.
    QSignalSpy changed(m_combo, &QComboBox::currentIndexChanged);
    EnableSavedSearchControls(false, &m_dialog);
    EXPECT_EQ(m_combo->currentIndex(), 0);
    // The selection went from 2 to 0 without the signal, so slots connected to it do not take this
    // for a choice by the user.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(m_combo->isEnabled());
    EXPECT_FALSE(m_buttonA->isEnabled());
    EXPECT_FALSE(m_buttonB->isEnabled());
}

TEST(RestoreWindowPlacement, WithoutAPlacementShowsTheWindowRestored)
{
    QWidget window;
    // Starts maximised, so that returning to the normal state is a visible change.
    window.showMaximized();
    // False says that no placement was applied, but the window is shown all the same.
    EXPECT_FALSE(RestoreWindowPlacement(&window, WindowPlacement{}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(window.isMinimized());

    WindowPlacement wrongLength =
        WindowPlacement::FromGeometry(QRect(10, 20, 300, 200), true, false);
    // With a length other than the one FromGeometry fills in, the placement counts as none, and
    // its request to be maximised is ignored.
    wrongLength.length = 40;
    EXPECT_FALSE(RestoreWindowPlacement(&window, wrongLength));
    EXPECT_FALSE(window.isMaximized());
}

TEST(RestoreWindowPlacement, AppliesTheGeometryAndTheState)
{
    const QRect normal(40, 50, 320, 240);
    QWidget window;
    EXPECT_TRUE(
        RestoreWindowPlacement(&window, WindowPlacement::FromGeometry(normal, false, false)));
    EXPECT_TRUE(window.isVisible());
    // Only the size is compared; the position is left open here.
    EXPECT_EQ(window.geometry().size(), normal.size());
    EXPECT_FALSE(window.isMaximized());

    // Each state gets a window of its own, so none inherits the state of the call before.
    QWidget maximized;
    EXPECT_TRUE(
        RestoreWindowPlacement(&maximized, WindowPlacement::FromGeometry(normal, true, false)));
    EXPECT_TRUE(maximized.isMaximized());

    QWidget minimized;
    EXPECT_TRUE(
        RestoreWindowPlacement(&minimized, WindowPlacement::FromGeometry(normal, false, true)));
    EXPECT_TRUE(minimized.isMinimized());
}

TEST(FitWindowToArea, CutsAndMovesAWindowIntoTheArea)
{
    // Covers x from 0 to 1279 and y from 30 to 799; the top edge is not 0, so a mix-up of origin
    // and size would show.
    const QRect area(0, 30, 1280, 770);
    // The size is cut first and the position moved after. The tall window loses 900 - 770 = 130
    // and starts at y = 30; the one reaching 1000 + 640 = 1640 moves left to 1280 - 640 = 640.
    const struct {
        const char* what;
        QRect window;
        QRect fitted;
    } cases[] = {
        {"inside stays", QRect(100, 100, 640, 480), QRect(100, 100, 640, 480)},
        {"larger is cut to the area", QRect(-50, -40, 3000, 2000), area},
        {"taller is cut and moved up", QRect(200, 300, 640, 900), QRect(200, 30, 640, 770)},
        {"past the right edge moves left", QRect(1000, 100, 640, 480), QRect(640, 100, 640, 480)},
        {"left of the area moves right", QRect(-700, 100, 640, 480), QRect(0, 100, 640, 480)},
    };
    for (const auto& test : cases)
        EXPECT_EQ(FitWindowToArea(test.window, area), test.fitted) << test.what;
    // An empty area gives nothing to fit into, so the window comes back unchanged.
    EXPECT_EQ(FitWindowToArea(QRect(5, 5, 90, 90), QRect()), QRect(5, 5, 90, 90));
}

TEST(RestoreWindowPlacement, APlacementLargerThanTheScreenFitsItsFreeArea)
{
    QWidget window;
    const QRect available = window.screen()->availableGeometry();
    // Begins above and to the left of the free area and is three times as wide and twice as high,
    // so both position and size need correcting.
    const QRect huge(available.left() - 100, available.top() - 80, available.width() * 3,
                     available.height() * 2);
    EXPECT_TRUE(RestoreWindowPlacement(&window, WindowPlacement::FromGeometry(huge, false, false)));
    // Measured with the frame, because a title bar outside the free area would be out of reach
    // even if the content fitted.
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.geometry().x() << "," << window.geometry().y() << " " << window.geometry().width()
        << "x" << window.geometry().height() << " in " << available.width() << "x"
        << available.height();
    // Cut to the whole free area and no further.
    EXPECT_EQ(window.frameGeometry().size(), available.size());
}

TEST(WindowFont, BoldCopyAndResetToTheInheritedFont)
{
    QWidget parent;
    QFont parentFont = parent.font();
    // An explicit size on the parent makes it visible whether the child still takes its size from
    // there.
    parentFont.setPointSize(13);
    parent.setFont(parentFont);
    QWidget child(&parent);

    MakeWindowFontBold(&child);
    EXPECT_EQ(child.font().weight(), QFont::Bold);
    // Bold changes the weight alone; the inherited 13 points remain.
    EXPECT_EQ(child.font().pointSize(), 13);

    QFont italic = child.font();
    italic.setItalic(true);
    SetWindowFont(&child, &italic);
    EXPECT_TRUE(child.font().italic());

    // Null removes the child's own font: bold and italic go together, and the 13 points come from
    // the parent again.
    SetWindowFont(&child, nullptr);
    EXPECT_FALSE(child.font().italic());
    EXPECT_NE(child.font().weight(), QFont::Bold);
    EXPECT_EQ(child.font().pointSize(), 13);
}

} // namespace
