// The handheld's dialog templates: each dialog's caption, form and controls (id, kind, text, in
// order) as the program's dialogs expect them, and every dialog built from its template fits the
// device's client area.

#include "core/values/resource_strings.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "platform/resource_library.h"
#include "resources/resource_module.h"
#include "tests/support/scoped_slot.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Selects the rows of clock buttons that ParseControls puts in front of the listed controls: none,
// twelve hours labelled 12 and then 01 to 11, or twenty-four labelled 00 to 23. Both pickers also
// get twelve minute buttons, so their table rows spell out just what follows.
enum class Clock { None, TwelveHour, TwentyFourHour };

// One row of the table. The rows must stand in the order in which DialogIds() returns the ids,
// because the first test compares the two id lists element by element; a new dialog goes in at its
// place, not simply at the end.
struct ExpectedDialog {
    int id;
    // Compared exactly, as UTF-8; an empty string means the dialog must have no caption text, as
    // with 264, 266 and 279.
    const char* caption;
    Clock clock; ///< the picker's hour and minute buttons come first
    // Written as raw strings that close with )~" because some texts, such as "Find (query)", hold
    // a parenthesis followed by a quote, which would end an undelimited raw string. A text must
    // not contain a semicolon: ParseControls splits on it before it looks at the quotes.
    const char* controls;
};

// The controls as "id kind "text"", separated by semicolons; the id is left out for controls
// without one.
// clang-format off
const ExpectedDialog kExpected[] = {
        {105, "About Hourloom", Clock::None, R"~(1000 label "Memory Load"; 1001 label "Physical Memory"; 1002 label "Free Physical Memory"; 1003 label "Free Virtual Memory"; 1004 label "Paging File"; 1005 label "Free Paging File"; 1006 label "Virtual Memory"; bitmap 190; label "Hourloom KQ (R8)"; 2078 label; 2077 label; 1008 label "0.00.0000")~"},
        {109, "Start Time: 00:00 AM", Clock::TwelveHour, R"~(3 button "AM"; 4 button "PM"; 165 group box "Hour"; group box "Minute"; 1064 date picker; 2 button "cancel"; 5 button "Now"; 6 button "--:--")~"},
        {121, "Find", Clock::None, R"~(1056 edit combo; 2067 label "Client"; 1057 edit combo; 2068 label "Project"; 1059 edit combo; 2069 label "Sub"; 1072 edit combo; 2070 label "Task"; 1061 edit combo; 1073 label "Billable"; 1062 edit combo; 1024 label "Billed"; 1060 edit combo; 2071 label "Currency"; 163 button "Reset"; 2 button "cancel"; 164 button "Save"; 165 button "Delete"; 1007 check box "Match exact"; 1008 check box "Match case"; label "From/To"; 1013 date picker; 1014 date picker; 1005 check box "By date"; 1006 list combo; 1004 list combo)~"},
        {125, "Find", Clock::None, R"~(1056 edit combo; 2067 label "Client"; 1057 edit combo; 2068 label "Project"; 1058 edit combo; 2016 label "Desc"; 1020 edit combo; 2073 label "Payment"; 1060 edit combo; 2072 label "Amount"; 1026 list combo; 1059 edit combo; 2071 label "Currency"; 1033 three-state check box "Distance"; 1073 three-state check box "Billable"; 1024 three-state check box "Billed"; 1022 three-state check box "Reimbursable"; 1025 three-state check box "Reimbursed"; 1038 three-state check box "Receipt"; 2 button "cancel"; 164 button "Save"; 165 button "Del"; 1004 list combo; 1005 check box "By date"; 163 button "Reset"; 1007 check box "Match exact"; 1008 check box "Match case"; 1006 list combo; label "From/To"; 1013 date picker; 1014 date picker)~"},
        {126, "Format Options", Clock::None, R"~(label "Field Qualifier"; label "Field Delimiter"; 1037 edit combo; 1038 edit combo; 1039 centred label; label "Record Delimiter"; 1040 edit combo; 1041 check box "Auto-import new field data"; 2 button "cancel")~"},
        {127, "Duration Entry", Clock::None, R"~(1043 list combo; 1044 list combo; 2 button "cancel"; 2032 edit; 2016 edit; label "hours"; label "minutes"; 1008 button "--:--")~"},
        {128, "Column Options", Clock::None, R"~(1046 button ">"; 1047 button "Down"; 1048 list box; 1004 button "<"; 1007 button "Up"; 1006 list box; label "Hidden"; label "Visible"; 2 button "cancel")~"},
        {129, "Application Options", Clock::None, R"~(1041 check box "copy"; 1042 check box "delete"; 1043 check box "mark"; 1045 check box "add pulldown item"; 1046 check box "delete pulldown item"; group box "Confirmation Dialogs"; label "week start"; 1024 list combo; group box; 1004 edit combo; 1005 edit combo; 1006 edit combo; 1007 edit; 2016 edit; 2017 edit; label "start time"; label "end time"; label "duration"; label "mins"; label "mins"; label "mins"; group box "Rounding")~"},
        {131, "Start Time: 00:00", Clock::TwentyFourHour, R"~(label "Hour"; label "Minute"; 1064 date picker; 2 button "cancel"; 5 button "Now"; 6 button "--:--")~"},
        {216, "Edit Pulldown Value", Clock::None, R"~(2015 edit; 2 button "cancel")~"},
        {217, "Edit Distance Data", Clock::None, R"~(label "Description"; 2016 label; label "Start"; label "End"; label "Miles"; 1071 edit combo; 2018 edit; 2017 edit; 2 button "cancel"; label "Rate"; 1070 edit combo)~"},
        {224, "Application Options", Clock::None, R"~(2028 check box "suggest odometer start"; 2036 check box "lock start time when entering duration"; 2037 check box "stop timers on subsequent records"; label "time span"; 1009 list combo; group box; 2038 check box "refresh on ActiveSync")~"},
        {233, "QuickBooks Transaction", Clock::None, R"~(2059 edit combo; 2060 edit combo; label "Type"; label "Acct"; 2061 edit combo; label "Name"; label "Transaction Information"; 2062 edit combo; label "Class"; 2063 edit combo; label "Acct"; 2064 edit combo; label "Name"; label "Distribution Information"; 2065 edit combo; label "Class"; bitmap 181; 2 button "cancel")~"},
        {260, "Terminology", Clock::None, R"~(2066 list view; 2065 list view; 4 button "QuickBooks"; 2079 button "Default"; 3 button "Timeslips")~"},
        {261, "Edit Term", Clock::None, R"~(2 button "cancel"; 2017 edit; 2016 edit; 2066 edit; label "Assigned Desktop Term"; label "Assigned Device Term")~"},
        {264, "", Clock::None, R"~(2076 month calendar)~"},
        {266, "", Clock::None, R"~(1002 button "Add"; 1003 button "Delete"; 1004 edit; 1005 list box; 1006 button "Edit"; 1007 button "Del All")~"},
        {267, "Options", Clock::None, R"~(2 button "cancel"; 1041 check box "Client"; 1042 check box "Amount"; 1043 check box "Project"; 1046 check box "Rate"; 1045 check box "Subproject"; 1047 check box "Currency"; 1044 check box "Task"; 1048 check box "Client"; 1049 check box "Amount"; 1050 check box "Project"; 1053 check box "Currency"; 1052 check box "Description"; 1054 check box "Miles"; 1051 check box "Payment"; 1055 check box "Rate"; label "Auto-save (time)"; label "Auto-save (expense)")~"},
        {268, "Templates", Clock::None, R"~(1000 list view; 1001 button "New"; 1002 button "Edit"; 1003 button "Delete"; 1010 check box "always show templates for new records")~"},
        {269, "Item Picker", Clock::None, R"~(1007 list view; 2 button "cancel")~"},
        {270, "Data", Clock::None, R"~(label "Source"; 113 radio button "Checked records"; 115 radio button "Find (query)"; 114 radio button "View records"; 1021 check box "Use saved query"; 1004 list combo)~"},
        {271, "Definition", Clock::None, R"~(label "Summarize by..."; 116 list view; label "Summarize fields..."; 117 list view)~"},
        {272, "Text", Clock::None, R"~(label "Title"; 110 edit; label "Header"; 111 edit; label "Footer"; 112 edit)~"},
        {273, "Font Picker", Clock::None, R"~(1010 list box; 1014 edit; 1013 spin "Spin1"; 2 button "cancel"; 1012 label "AaBbXxUu10")~"},
        {274, "Button Options", Clock::None, R"~(1046 button ">"; 1047 button "Down"; 1004 button "<"; 1007 button "Up"; label "Hidden"; label "Visible"; 2 button "cancel"; 1006 list view; 1048 list view)~"},
        {275, "Post-Export Processing", Clock::None, R"~(label "Export operation complete. What do you"; label "want to do with processed record(s) ?"; 1016 radio button "Do nothing"; 1018 radio button "Delete processed records"; 1019 radio button "Mark processed records as \"exported\"")~"},
        {276, "Save/Restore", Clock::None, R"~(label "Report Name"; 1004 list combo; 1023 button "Update"; 165 button "Delete"; 164 button "Save As"; label "Current Report"; 1024 button "Rename")~"},
        {277, "Dependencies", Clock::None, R"~(1025 tree view; 1026 list view; 1027 button ">"; 1002 button "<"; 1003 button "Edit"; 1004 button "Del"; 1005 button "New"; 1006 button "Edit"; 1007 button "Del"; 1008 button "Exp/Collapse"; 1009 button "<<")~"},
        {279, "", Clock::None, R"~(1053 button "00:00"; 1054 button "00:00"; 1065 button "--:--"; 1063 date picker; 200 owner-drawn button; 201 owner-drawn button; 202 owner-drawn button; 1041 check box "cumulative"; 1042 check box "lock duration"; 1066 button "--:--"; label "Duration"; label "Break"; label "End"; label "Start"; label "Eff."; 1030 button "--:--"; 1000 button "cancel")~"},
        {280, "Hourloom Time", Clock::None, R"~(1056 edit combo; 1057 edit combo; 2067 label "Client"; 2068 label "Project"; 2070 label "Task"; 1071 edit combo; 2069 label "Sub"; 1072 edit combo; 1070 edit combo; 1073 check box "Billable"; 1024 check box "Billed"; 1018 label "Rate"; 1059 edit combo; 2071 label "Ccy"; 1060 edit combo; 2072 label "Amt"; 1000 button "cancel")~"},
        {281, "Hourloom Time", Clock::None, R"~(1080 edit; 1000 button "cancel")~"},
        {282, "Hourloom Expense", Clock::None, R"~(1059 edit combo; 1060 edit combo; 2072 label "Amt"; 2071 label "Ccy"; 1070 edit combo; 1018 label "Rate"; 1016 check box "Distance"; 1071 edit combo; 1001 button "Details"; 1063 date picker; 1000 button "cancel"; 1019 label "Miles")~"},
        {283, "Hourloom Expense", Clock::None, R"~(1056 edit combo; 1057 edit combo; 2067 label "Client"; 2068 label "Project"; 1058 edit combo; 2016 label "Desc"; 1061 edit combo; 2073 label "Payment"; 1073 check box "Billable"; 1022 check box "Reimbursable"; 1024 check box "Billed"; 1025 check box "Reimbursed"; 1026 check box "Receipt"; 4 button "QuickBooks SPLIT"; 1000 button "cancel")~"},
        {284, "Hourloom Expense", Clock::None, R"~(1000 button "cancel"; 1080 edit)~"},
        {285, "Sort", Clock::None, R"~(label "Sort by..."; 1012 list view; 1013 list view; 1014 button ">"; 1007 button "Up"; 1025 button "<"; 1047 button "Down")~"},
};
// clang-format on

struct Control {
    // DialogControlResource::kNoId when the table row gives no id, so that such controls still
    // compare equal to the template's.
    int id;
    QString kind;
    // For a bitmap this holds the bitmap's number as decimal text, on the expected and on the
    // actual side, so one field serves every kind.
    QString text;
    // EXPECT_EQ on two QList<Control> needs this. All three fields count, and so does the position
    // in the list.
    bool operator==(const Control&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Control. Without it a mismatch would be printed as raw bytes; with it a control reads much like
// its table entry, for example 2 button "cancel".
void PrintTo(const Control& control, std::ostream* out)
{
    *out << control.id << ' ' << control.kind.toStdString() << " \"" << control.text.toStdString()
         << '"';
}

// Turns a table row into the list the template must hold: first the generated clock buttons, hours
// before minutes, then the written controls in their order. An entry that doesn't match the
// pattern is reported without stopping, since a fatal assertion can't be used in a function that
// returns a value.
QList<Control> ParseControls(const ExpectedDialog& expected)
{
    QList<Control> controls;
    // Pads the label to two decimal digits, so hour 7 is expected as "07" and minute 5 as "05".
    const auto button = [&](int id, int label) {
        controls.append(
            {id, QStringLiteral("button"), QStringLiteral("%1").arg(label, 2, 10, QChar(u'0'))});
    };
    if (expected.clock == Clock::TwelveHour) {
        // The 12-hour dial starts at 12: id 1025 is "12", 1026 is "01", and so on to 1036, which
        // is "11".
        for (int hour = 0; hour < 12; ++hour)
            button(1025 + hour, hour == 0 ? 12 : hour);
    } else if (expected.clock == Clock::TwentyFourHour) {
        // The afternoon hours can't go on from 1036, because 1037 to 1048 belong to the minutes.
        // Hour 11 is id 1036, hour 12 jumps to 1049 and hour 23 is 1060.
        for (int hour = 0; hour < 24; ++hour)
            button(hour < 12 ? 1025 + hour : 1049 + hour - 12, hour);
    }
    // Both pickers use the same twelve ids for the minutes, in steps of five: 1037 is "00", 1038
    // is "05" and 1048 is "55".
    if (expected.clock != Clock::None) {
        for (int minute = 0; minute < 12; ++minute)
            button(1037 + minute, minute * 5);
    }
    // Four captures: an optional id, the kind, an optional quoted text and an optional trailing
    // number. The kind admits lower-case letters, spaces and hyphens, which covers "three-state
    // check box" and keeps digits and quotes out of it. Inside the quotes \" stands for a quote.
    // Static, so the pattern is compiled once.
    static const QRegularExpression form(
        QStringLiteral(R"~(^(?:(\d+) )?([a-z -]+?)(?: "((?:[^"\\]|\\")*)")?(?: (\d+))?$)~"));
    for (const QString& part : QString::fromUtf8(expected.controls).split(u';')) {
        const QRegularExpressionMatch match = form.match(part.trimmed());
        EXPECT_TRUE(match.hasMatch()) << part.toStdString();
        const QString id = match.captured(1);
        // The table is made of raw strings, so the backslashes in \"exported\" reach this point as
        // characters and have to be removed before the text is compared.
        QString text = match.captured(3).replace(QStringLiteral("\\\""), QStringLiteral("\""));
        if (!match.captured(4).isEmpty())
            text = match.captured(4); // a bitmap's id
        // An entry without quotes leaves its text null; QString treats null and empty as equal, so
        // it matches a control whose text is empty.
        controls.append(
            {id.isEmpty() ? DialogControlResource::kNoId : id.toInt(), match.captured(2), text});
    }
    return controls;
}

// Gives the word the table uses for a kind. A kind that is not in the map makes at() throw, which
// fails the test, so a new DialogControlKind that appears in a template needs an entry here and
// the same word in the table.
QString KindName(DialogControlKind kind)
{
    using K = DialogControlKind;
    static const std::map<K, const char*> names = {
        {K::Label, "label"},
        {K::CentredLabel, "centred label"},
        {K::Button, "button"},
        {K::OwnerDrawnButton, "owner-drawn button"},
        {K::Edit, "edit"},
        {K::EditCombo, "edit combo"},
        {K::ListCombo, "list combo"},
        {K::ListBox, "list box"},
        {K::CheckBox, "check box"},
        {K::ThreeStateCheckBox, "three-state check box"},
        {K::RadioButton, "radio button"},
        {K::GroupBox, "group box"},
        {K::ListView, "list view"},
        {K::TreeView, "tree view"},
        {K::DatePicker, "date picker"},
        {K::MonthCalendar, "month calendar"},
        {K::Spin, "spin"},
        {K::Bitmap, "bitmap"},
    };
    return QString::fromUtf8(names.at(kind));
}

// Loads the handheld program's resources afresh for each test and installs them as the current
// resource module. The tests hand TemplateDialog::Load an id but no module, so the installation
// has to come before any dialog is built.
class DialogTemplates : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies use m_module
        // without checking it. HOURLOOM_HOST_PROGRAMS must be a string literal, as it is joined to
        // "/handheld" at compile time.
        ASSERT_TRUE(m_library.Load(QStringLiteral(HOURLOOM_HOST_PROGRAMS "/handheld")))
            << m_library.ErrorString().toStdString();
        m_module = m_library.Module();
        m_installed = std::make_unique<Installed>(m_module);
    }

    using Installed = testsupport::ScopedSlot<&SetResourceModule, &GetResourceModule>;
    ResourceLibrary m_library;
    const ResourceModule* m_module = nullptr;
    // Declared last so that it is destroyed first: the slot is given up while m_library, from
    // which the module was obtained, still exists.
    std::unique_ptr<Installed> m_installed;
};

// Compares the raw template data, before any widget is built, with the table. Positions and sizes
// here are in dialog units, not pixels.
TEST_F(DialogTemplates, HoldEachDialogWithItsCaptionFormAndControls)
{
    QList<int> expectedIds;
    for (const ExpectedDialog& expected : kExpected)
        expectedIds.append(expected.id);
    // Checks the set and the order at once: a dialog that is missing, added or moved in the
    // program fails here, even if each one that can be loaded is right.
    EXPECT_EQ(m_module->DialogIds(), expectedIds);
    for (const ExpectedDialog& expected : kExpected) {
        SCOPED_TRACE(expected.id);
        const DialogTemplateResource* dialog = m_module->LoadDialog(expected.id);
        // Fatal because the pointer is dereferenced next; a missing dialog therefore ends the
        // whole test, while the checks below it report and carry on.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->caption, QString::fromUtf8(expected.caption));
        // The common form, and the three that differ from it.
        const QRect place(dialog->x, dialog->y, dialog->width, dialog->height);
        const bool calendar = expected.id == 264;
        // Dialog 264 is smaller and placed elsewhere; 217 has the common corner and width but is
        // 102 units high instead of 163.
        EXPECT_EQ(place, calendar             ? QRect(3, 10, 132, 95)
                         : expected.id == 217 ? QRect(7, 20, 159, 102)
                                              : QRect(7, 20, 159, 163));
        EXPECT_EQ(dialog->fontFace, calendar ? QStringLiteral("Tahoma") : QStringLiteral("Arial"));
        EXPECT_EQ(dialog->fontPoints, 8);
        const bool noSystemMenu = calendar || QList<int>{233, 282, 283, 284}.contains(expected.id);
        // The calendar is tested first because the flag is true for it as well. The other two
        // values differ in a single bit, 0x80, which is absent for 233 and 282 to 284.
        EXPECT_EQ(dialog->style, calendar ? 0x80800840u : noSystemMenu ? 0x80C80840u : 0x80C808C0u);
        QList<Control> actual;
        for (const DialogControlResource& control : dialog->controls) {
            // Mirrors ParseControls: the entry "bitmap 190" of dialog 105 becomes no id, kind
            // "bitmap" and text "190" on both sides.
            actual.append({control.id, KindName(control.kind),
                           control.kind == DialogControlKind::Bitmap
                               ? QString::number(control.bitmapId)
                               : control.text});
        }
        EXPECT_EQ(actual, ParseControls(expected));
    }
    // An id the program doesn't have must yield null rather than some other dialog.
    EXPECT_EQ(m_module->LoadDialog(999), nullptr);
}

// Builds each dialog as widgets and checks the layout in pixels: the template fits the client
// area, each child lies inside the template, and controls can be found by id.
TEST_F(DialogTemplates, BuildIntoDialogsThatFitTheDevicesClientArea)
{
    for (const int id : m_module->DialogIds()) {
        SCOPED_TRACE(id);
        const std::unique_ptr<TemplateDialog> dialog = TemplateDialog::Load(id, nullptr);
        ASSERT_NE(dialog, nullptr);
        const QRect client(QPoint(0, 0), kDeviceClientArea);
        EXPECT_TRUE(client.contains(QRect(QPoint(0, 0), dialog->TemplateSize())))
            << dialog->TemplateSize().width() << " x " << dialog->TemplateSize().height();
        const DialogTemplateResource& source = *m_module->LoadDialog(id);
        // Direct children only, because a widget such as a combo box has inner widgets of its own.
        // Counted this way, each template control must have produced exactly one child.
        const QList<QWidget*> children =
            dialog->Client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        EXPECT_EQ(children.size(), source.controls.size());
        for (const QWidget* child : children) {
            EXPECT_TRUE(QRect(QPoint(0, 0), dialog->TemplateSize()).contains(child->geometry()))
                << child->objectName().toStdString();
        }
        // Controls are found by their ids, the small "cancel" button in the top-right corner.
        for (const DialogControlResource& control : source.controls) {
            // Without an id there is nothing to look the widget up by; such controls are covered
            // by the child count above.
            if (control.id == DialogControlResource::kNoId)
                continue;
            const QWidget* widget = FindCtl(dialog->Client(), control.id);
            ASSERT_NE(widget, nullptr) << control.id;
            if (control.text == QStringLiteral("cancel")) {
                // The control's size is in the template's own units, while the two checks after it
                // use pixels. In a template 239 pixels wide, 239 * 3 / 4 is 179, so the button
                // must start at 180 or further right.
                EXPECT_EQ(QSize(control.width, control.height), QSize(30, 9)) << id;
                EXPECT_GT(widget->geometry().left(), dialog->TemplateSize().width() * 3 / 4);
                EXPECT_LT(widget->geometry().top(), 10);
            }
        }
    }
    EXPECT_EQ(TemplateDialog::Load(999, nullptr), nullptr);
}

// Probes the centre of each child with childAt, which finds the topmost widget there and passes
// over those that are transparent for the mouse.
TEST_F(DialogTemplates, ATapOnAnyControlReachesThatControl)
{
    // Group boxes frame other controls: they lie under them, whatever their place in the
    // template, and never take a tap.
    for (const int id : m_module->DialogIds()) {
        SCOPED_TRACE(id);
        const std::unique_ptr<TemplateDialog> dialog = TemplateDialog::Load(id, nullptr);
        ASSERT_NE(dialog, nullptr);
        QWidget* client = dialog->Client();
        for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<QGroupBox*>(child)) {
                EXPECT_TRUE(child->testAttribute(Qt::WA_TransparentForMouseEvents));
                // The centre of a group box may lie on a control it frames, so the hit test would
                // rightly name that control; the attribute is checked instead.
                continue;
            }
            const QWidget* hit = client->childAt(child->geometry().center());
            // The hit may be an inner part of the control, such as the line edit of an editable
            // combo box, hence the ancestor check. A null hit, meaning nothing at that point,
            // fails both conditions.
            EXPECT_TRUE(hit == child || child->isAncestorOf(hit))
                << child->metaObject()->className() << ' ' << child->objectName().toStdString()
                << " is under " << (hit ? hit->metaObject()->className() : "nothing");
        }
    }
}

// Finds what a box groups by geometry alone, since framed controls are siblings of the box and not
// its children.
TEST_F(DialogTemplates, GroupBoxesFrameTheControlsTheyGroup)
{
    // A group box is a frame around controls, never an empty strip; what it groups shows its
    // text whole.
    for (const int id : m_module->DialogIds()) {
        SCOPED_TRACE(id);
        const std::unique_ptr<TemplateDialog> dialog = TemplateDialog::Load(id, nullptr);
        ASSERT_NE(dialog, nullptr);
        const QList<QWidget*> children =
            dialog->Client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (const QWidget* child : children) {
            const auto* box = qobject_cast<const QGroupBox*>(child);
            if (!box)
                continue;
            int framed = 0;
            for (const QWidget* other : children) {
                // A rectangle contains itself, so without the first test each box would count
                // itself and the check for an empty frame could never fail. Controls that merely
                // overlap the border don't count as framed.
                if (other == box || !box->geometry().contains(other->geometry()))
                    continue;
                ++framed;
                // Stays 0 for kinds other than check boxes and labels, so the width check passes
                // for them while they still count as framed.
                int needed = 0;
                if (const auto* check = qobject_cast<const QCheckBox*>(other)) {
                    needed = check->sizeHint().width();
                } else if (const auto* label = qobject_cast<const QLabel*>(other)) {
                    needed = label->sizeHint().width();
                }
                EXPECT_LE(needed, other->width()) << other->objectName().toStdString();
            }
            EXPECT_GT(framed, 0) << box->title().toStdString();
        }
    }
}

TEST_F(DialogTemplates, TextsShowWhole)
{
    // Buttons, check boxes, radio buttons and labels show their texts whole at the device's
    // font.
    for (const int id : m_module->DialogIds()) {
        SCOPED_TRACE(id);
        const std::unique_ptr<TemplateDialog> dialog = TemplateDialog::Load(id, nullptr);
        ASSERT_NE(dialog, nullptr);
        for (const QWidget* child :
             dialog->Client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            int needed = 0;
            QString text;
            // QPushButton must be tried before its base class QAbstractButton. A push button needs
            // just its text plus 4 pixels; the general branch would ask for its full size hint,
            // with the style's margins.
            if (const auto* push = qobject_cast<const QPushButton*>(child)) {
                text = push->text();
                needed = push->fontMetrics().horizontalAdvance(text) + 4;
            } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
                text = button->text();
                needed = button->sizeHint().width();
            } else if (const auto* label = qobject_cast<const QLabel*>(child)) {
                text = label->text();
                needed = label->sizeHint().width();
            }
            // Labels without text, and children that are neither button nor label, leave this
            // empty and are skipped.
            if (!text.isEmpty()) {
                EXPECT_LE(needed, child->width()) << text.toStdString();
            }
        }
    }
}

// Checks both time pickers with the same code; the hour ids and the kind of title are what differ.
TEST_F(DialogTemplates, TimePickersShowTheirHourAndMinuteButtonsUnderTheirTitles)
{
    // The 12-hour picker frames each row of buttons in its group box; the 24-hour one puts
    // its label over them. Every button shows its two digits whole.
    struct Case {
        int id;
        QList<int> hours;
    };
    QList<int> twelve;
    QList<int> twentyFour;
    for (int id = 1025; id <= 1036; ++id)
        twelve.append(id);
    twentyFour = twelve;
    // The second twelve hours, after the gap that the minute ids fill.
    for (int id = 1049; id <= 1060; ++id)
        twentyFour.append(id);
    QList<int> minutes;
    for (int id = 1037; id <= 1048; ++id)
        minutes.append(id);
    for (const Case& picker : {Case{109, twelve}, Case{131, twentyFour}}) {
        SCOPED_TRACE(picker.id);
        const std::unique_ptr<TemplateDialog> dialog = TemplateDialog::Load(picker.id, nullptr);
        ASSERT_NE(dialog, nullptr);
        QWidget* client = dialog->Client();
        // Group boxes are searched before labels, so the caller learns from the type of the result
        // which style the picker uses. The return type is spelled out because the branches return
        // different pointer types.
        const auto title = [&](const QString& text) -> QWidget* {
            for (QGroupBox* box : client->findChildren<QGroupBox*>())
                if (box->title() == text)
                    return box;
            for (QLabel* label : client->findChildren<QLabel*>())
                if (label->text() == text)
                    return label;
            return nullptr;
        };
        const struct {
            QWidget* title;
            // A reference, so the lists must outlive the groups: minutes belongs to the test body
            // and picker.hours to the list the loop runs over.
            const QList<int>& buttons;
        } groups[] = {{title(QStringLiteral("Hour")), picker.hours},
                      {title(QStringLiteral("Minute")), minutes}};
        for (const auto& group : groups) {
            ASSERT_NE(group.title, nullptr);
            const bool framed = qobject_cast<QGroupBox*>(group.title) != nullptr;
            // Dialog 109 must use group boxes and 131 plain labels; this also decides which
            // position check applies to the buttons below.
            EXPECT_EQ(framed, picker.id == 109);
            for (const int button : group.buttons) {
                const auto* widget = FindCtl<QPushButton>(client, button);
                ASSERT_NE(widget, nullptr) << button;
                const QRect place = widget->geometry();
                if (framed)
                    EXPECT_TRUE(group.title->geometry().contains(place)) << button;
                else
                    EXPECT_LE(group.title->geometry().bottom(), place.top()) << button;
                // Strictly less, so at least 5 pixels stay free: in a button 18 pixels wide the
                // digits may take up to 13.
                EXPECT_LT(widget->fontMetrics().horizontalAdvance(widget->text()),
                          place.width() - 4)
                    << button;
            }
        }
        // The minutes' title comes after the last hour row.
        int lastHourBottom = 0;
        // The lookups are used without a null check because the loop above has already asserted
        // that each hour button exists. Taking the maximum copes with hours spread over several
        // rows.
        for (const int button : picker.hours)
            lastHourBottom =
                std::max(lastHourBottom, FindCtl<QWidget>(client, button)->geometry().bottom());
        EXPECT_GT(groups[1].title->geometry().top(), lastHourBottom);
    }
}

TEST(DialogUnits, FollowTheDialogFontsAverageCharacter)
{
    const QSize base(6, 13);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height, rounded to the nearest pixel: 159 * 6 / 4 = 238.5 gives 239, and 163 * 13 / 8 =
    // 264.875 gives 265.
    EXPECT_EQ(DialogUnitsToPixels(QRect(4, 8, 159, 163), base), QRect(6, 13, 239, 265));
    // The 8-point device font is 11 pixels high; its base units grow with its size.
    EXPECT_EQ(DeviceFont(QStringLiteral("Arial"), 8).pixelSize(), 11);
    const QSize small = DialogBaseUnits(DeviceFont(QStringLiteral("Arial"), 8));
    const QSize large = DialogBaseUnits(DeviceFont(QStringLiteral("Arial"), 16));
    // The exact units depend on the metrics of the font in use, so just their growth from 8 to 16
    // points is checked.
    EXPECT_GT(small.width(), 0);
    EXPECT_GT(large.width(), small.width());
    EXPECT_GT(large.height(), small.height());
    // A font too large for the screen has its units cut so that the template fits.
    QFont font = DeviceFont(QStringLiteral("Arial"), 16);
    const QSize fitted = FittingBaseUnits(font, QSize(159, 163), QSize(240, 268));
    // These are the largest whole units that fit: a width of 7 would need 159 * 7 / 4, about 278
    // of the 240 pixels, and a height of 14 would need 163 * 14 / 8, about 285 of the 268.
    EXPECT_EQ(fitted, QSize(6, 13));
    QFont fitting = DeviceFont(QStringLiteral("Arial"), 16);
    // A template of 40 by 40 units fits even at 16 points, so the units come back uncut.
    EXPECT_EQ(FittingBaseUnits(fitting, QSize(40, 40), QSize(240, 268)), large);
    // The font is passed as a variable because the call changes it: when the units are cut, the
    // glyphs are condensed too, so the texts keep pace with the narrower controls.
    EXPECT_EQ(font.stretch(), QFont::SemiCondensed);
    EXPECT_EQ(fitting.stretch(), QFont::AnyStretch) << "a fitting template keeps its font";
}

// Each case sets the text itself, so one control can serve them all with nothing carried over. The
// buddy is declared first and therefore outlives the control that refers to it.
TEST(UpDownControl, StepsTheNumberInItsBuddyWithinItsRange)
{
    QLineEdit buddy;
    UpDownControl spin;
    spin.SetBuddy(&buddy);
    spin.SetRange(1, 500);
    const struct {
        const char* typed;
        int delta;
        const char* result;
    } cases[] = {{"85", 1, "86"}, {"500", 1, "500"}, {"1", -1, "1"},
                 {"abc", 1, "2"}, {"", -1, "1"},     {"99999999999999999999", 1, "2"}};
    for (const auto& c : cases) {
        buddy.setText(QString::fromUtf8(c.typed));
        spin.StepBy(c.delta);
        EXPECT_EQ(buddy.text(), QString::fromUtf8(c.result)) << c.typed;
    }
}

} // namespace
