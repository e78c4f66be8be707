/*
 * Checks how stored record templates are listed, applied, created, edited and deleted. The rules
 * object reads the chosen name from a view, moves data between the configuration store and the
 * working record owned by the application object, and puts its questions through a message
 * service. Most tests script those pieces with fakes, then look at the store, the working record,
 * the view's list and the recorded messages. The last tests open the real dialogs and act on them
 * through a handler that has to be set up before the dialog runs.
 */
#include "core/config/app_config.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "entry/expense/expense_record_dialog.h"
#include "entry/expense/expense_record_rules.h"
#include "entry/templates/record_templates_dialog.h"
#include "entry/templates/record_templates_rules.h"
#include "entry/time/time_record_dialog.h"
#include "entry/time/time_record_rules.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/scratch_config.h"
#include "tests/support/test_app_object.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QQueue>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace record_templates;

namespace {

/// The application object with the two working records the templates fill.
class WorkingRecordsApp : public testsupport::TestAppObject {
public:
    CTRecord* GetWorkingTimeRecord() const override { return &m_time; }
    CERecord* GetWorkingExpenseRecord() const override { return &m_expense; }

    // Mutable because the const getters above hand out non-const pointers to them. The tests also
    // set and read them directly, so both sides work on the same two objects.
    mutable CTRecord m_time;
    mutable CERecord m_expense;
};

/// The dialog window as the rules see it: a list of names, a scripted record dialog and
/// scripted name prompts.
class FakeTemplatesView : public TemplatesView {
public:
    // There is no real window behind the fake, so null is the owner the rules get from it.
    QWidget* Window() override { return nullptr; }
    QString SelectedName() const override { return selected; }
    void InsertAtTop(const QString& name) override { list.prepend(name); }
    // Takes out only the first exact match, case included. A selection that is not in the list
    // changes nothing.
    void RemoveSelected() override { list.removeOne(selected); }
    // Plays one run of the record dialog: the mode is logged first, then the callback makes the
    // user's edits on the working record, then the scripted result ends the run.
    int RunRecordDialog(int mode) override
    {
        dialogModes << mode;
        if (editRecord)
            editRecord();
        return recordDialogResult;
    }
    // An empty queue answers 2, as a cancelled prompt would, and leaves the name alone, so a
    // caller that keeps asking comes to an end. A queued empty string is different: it counts as a
    // confirmed prompt with nothing typed. The counter rises in both cases.
    int AskTemplateName(QString& name) override
    {
        ++prompts;
        if (names.isEmpty())
            return 2;
        name = names.dequeue();
        return 1;
    }

    QString selected;
    QStringList list;
    QList<int> dialogModes;
    // Optional; runs while the record dialog is supposed to be open, so checks inside it see the
    // working record as the user would first find it.
    std::function<void()> editRecord;
    // 1 stands for an accepted record dialog. Tests that cancel set 2.
    int recordDialogResult = 1;
    QQueue<QString> names;
    int prompts = 0;
};

// Gives a record's serialized bytes, so two records can be compared in one step. Serialize hands
// over an array that the caller must free with delete[]; if it fails, the result is an empty
// array.
QByteArray BlobOf(CVORec& record)
{
    unsigned char* data = nullptr;
    int size = 0;
    if (!record.Serialize(&data, &size))
        return {};
    // This constructor copies exactly the given number of bytes, zero bytes included, so the
    // buffer can be freed right after it.
    QByteArray bytes(reinterpret_cast<const char*>(data), size);
    delete[] data;
    return bytes;
}

// Builds the same values on each call, so a test can call it again for the expected side of a
// comparison. The note comes to 12000 + 5 = 12005 characters and holds one character outside
// ASCII, which also puts the text encoding to the test.
CTRecord SampleTimeRecord()
{
    CTRecord record;
    record.m_Date.Set(3, 14, 2026);
    record.m_strClient = QStringLiteral("ACME");
    record.m_strProject = QStringLiteral("Audit");
    record.m_strTask = QStringLiteral("Review");
    record.m_bBillable = true;
    record.SetStartTime(9, 15, false);
    record.SetDuration(1, 30, false);
    record.SetRate(120.0f);
    // Longer than any fixed buffer and any single registry value limit.
    record.m_strNote = QString(12000, QLatin1Char('n')) + QStringLiteral("é end");
    return record;
}

// The expense counterpart, with a 6000 character note and its own set of fields, so its blob can
// also serve as data of the wrong kind for a time template.
CERecord SampleExpenseRecord()
{
    CERecord record;
    record.m_Date.Set(1, 2, 2026);
    record.m_strClient = QStringLiteral("ACME");
    record.m_strDescription = QStringLiteral("Train");
    record.m_fAmount = 42.5f;
    record.m_bReimbursable = true;
    record.m_strNote = QString(6000, QLatin1Char('x'));
    return record;
}

class RecordTemplatesTest : public ::testing::Test {
protected:
    // Returns nothing because ASSERT_TRUE needs a void function. A failure here marks the test as
    // failed but leaves only this helper; the calling test goes on.
    void Store(int kind, const QString& name, CVORec& record)
    {
        ASSERT_TRUE(StoreTemplate(*m_config, kind, name, record));
    }
    // Lists the names in one kind's section, spelled and ordered as the configuration enumerates
    // them.
    QStringList Stored(int kind)
    {
        QStringList names;
        m_config->EnumSubkeys(SectionOf(kind), names);
        return names;
    }

    ScratchConfig m_config;
    WorkingRecordsApp m_app;
    RecordingMessageService m_messages;
    // "Today" is fixed at 15 December 2026, so the date put into a blank record can be compared
    // exactly.
    SettableClock m_clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    // Holds the address of m_clock, so it must stay declared after it: members are built in this
    // order and destroyed in reverse, which removes the clock from its slot before the clock goes
    // away.
    testsupport::ScopedSlot<&SetClock> m_pinnedClock{&m_clock};
    FakeTemplatesView m_view;
};

TEST_F(RecordTemplatesTest, TemplatesRoundTripWholeWithLongNotes)
{
    CTRecord time = SampleTimeRecord();
    Store(kTimeKind, QStringLiteral("Audit day"), time);
    CTRecord timeBack;
    // Stored as "Audit day" but asked for as "audit DAY": the lookup ignores case, while the
    // listing checked below keeps the spelling used when storing.
    ASSERT_TRUE(LoadTemplate(*m_config, kTimeKind, QStringLiteral("audit DAY"), timeBack));
    // The note is checked on its own as well, so a value cut at some length limit shows up as such
    // and not just as differing bytes.
    EXPECT_EQ(timeBack.m_strNote, time.m_strNote);
    EXPECT_EQ(BlobOf(timeBack), BlobOf(time));

    CERecord expense = SampleExpenseRecord();
    Store(kExpenseKind, QStringLiteral("Train"), expense);
    CERecord expenseBack;
    ASSERT_TRUE(LoadTemplate(*m_config, kExpenseKind, QStringLiteral("Train"), expenseBack));
    EXPECT_EQ(BlobOf(expenseBack), BlobOf(expense));
    // The kinds keep their own sections.
    EXPECT_EQ(Stored(kTimeKind), QStringList{QStringLiteral("Audit day")});
    EXPECT_EQ(Stored(kExpenseKind), QStringList{QStringLiteral("Train")});
}

TEST_F(RecordTemplatesTest, NamesWithSeparatorsStayOneTemplate)
{
    CTRecord time = SampleTimeRecord();
    // Holds both a slash and a backslash. Taken as path separators they would split the name into
    // nested levels ACME, audit and 2026; the listing must show one entry with the name unchanged.
    const QString name = QStringLiteral("ACME/audit\\2026");
    Store(kTimeKind, name, time);
    EXPECT_EQ(Stored(kTimeKind), QStringList{name});
    CTRecord back;
    EXPECT_TRUE(LoadTemplate(*m_config, kTimeKind, name, back));
}

TEST_F(RecordTemplatesTest, DamagedTemplatesLeaveTheWorkingRecordAndTheDialogAsTheyWere)
{
    CTRecord good = SampleTimeRecord();
    CERecord expense = SampleExpenseRecord();
    const QByteArray blob = BlobOf(good);
    // The first three cases are bytes that do not form a complete record. The last is a
    // well-formed blob of the other kind, so a length check is not enough: the loader has to tell
    // a time record from an expense record.
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"cut short", blob.left(blob.size() / 2)},
        {"one byte", QByteArray(1, '\x01')},
        {"garbage", QByteArray(64, '\xff')},
        {"expense blob", BlobOf(expense)},
    };
    TemplatesDlgRules rules(m_view, kTimeKind, true);
    // A marker value: if a failed load wrote even part of its data into the working record, the
    // client would no longer read "untouched".
    m_app.m_time.m_strClient = QStringLiteral("untouched");
    for (const auto& entry : damaged) {
        SCOPED_TRACE(entry.name);
        const QString name = QString::fromLatin1(entry.name);
        // Writes the raw bytes straight into the section, since StoreTemplate takes a record and
        // could not produce damaged data.
        ASSERT_TRUE(m_config->StoreTemplateData(SectionOf(kTimeKind), name, entry.bytes));
        m_view.selected = name;
        EXPECT_FALSE(rules.ApplySelected());
        EXPECT_EQ(m_app.m_time.m_strClient, QStringLiteral("untouched"));
    }
    // A name with no stored data ends the same way as a damaged one, with false.
    m_view.selected = QStringLiteral("never stored");
    EXPECT_FALSE(rules.ApplySelected());
    // Covers all five attempts, the four damaged blobs and the missing name: a refusal gives no
    // message.
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(RecordTemplatesTest, ListShowsBlankFirstThenEachNameInsertedAtTheTop)
{
    CTRecord time = SampleTimeRecord();
    for (const char* name : {"beta", "Alpha", "gamma"})
        Store(kTimeKind, QString::fromLatin1(name), time);
    TemplatesDlgRules rules(m_view, kTimeKind, false);
    // Stored as beta, Alpha, gamma, but expected after the blank entry as gamma, beta, Alpha. That
    // is the alphabetical order turned round, because putting each name at the top in turn leaves
    // the last one first.
    EXPECT_EQ(rules.InitialEntries(),
              (QStringList{GetResString(ids::IDS_BLANK), QStringLiteral("gamma"),
                           QStringLiteral("beta"), QStringLiteral("Alpha")}));
}

TEST_F(RecordTemplatesTest, ApplyingFillsTheWorkingRecordOnlyInSelectMode)
{
    CTRecord time = SampleTimeRecord();
    Store(kTimeKind, QStringLiteral("Audit"), time);
    m_view.selected = QStringLiteral("Audit");

    // The third argument is the select mode. With false the dialog only manages templates, so
    // applying must return false and leave the working record empty.
    TemplatesDlgRules manage(m_view, kTimeKind, false);
    EXPECT_FALSE(manage.ApplySelected());
    EXPECT_TRUE(m_app.m_time.m_strClient.isEmpty());

    // Gives the working record an id that the stored sample does not have. After applying, the
    // blobs are equal and the id is still the old one, so the template brings the contents and the
    // record keeps its identity.
    m_app.m_time.GenUnique();
    const QString id = m_app.m_time.GetId();
    TemplatesDlgRules select(m_view, kTimeKind, true);
    EXPECT_TRUE(select.ApplySelected());
    EXPECT_EQ(BlobOf(m_app.m_time), BlobOf(time));
    EXPECT_EQ(m_app.m_time.GetId(), id);

    // With no name selected there is nothing to load, so the answer is false even in select mode.
    m_view.selected.clear();
    EXPECT_FALSE(select.ApplySelected());
}

TEST_F(RecordTemplatesTest, BlankInAnyCaseGivesAnEmptyRecordDatedToday)
{
    for (const int kind : {kTimeKind, kExpenseKind}) {
        SCOPED_TRACE(kind);
        // Both records start out filled, so any field that the blank template failed to reset
        // would show in the blob comparison.
        m_app.m_time = SampleTimeRecord();
        m_app.m_expense = SampleExpenseRecord();
        // The upper-case spelling must still be recognized as the built-in entry. Nothing is
        // stored in this test, so an ordinary lookup would fail.
        m_view.selected = GetResString(ids::IDS_BLANK).toUpper();
        TemplatesDlgRules rules(m_view, kind, true);
        ASSERT_TRUE(rules.ApplySelected());
        CTRecord emptyTime;
        CERecord emptyExpense;
        // Set takes month, day, year; 12, 15, 2026 is the day of the pinned clock. The date is the
        // one field in which the blank record differs from a newly constructed one.
        emptyTime.m_Date.Set(12, 15, 2026);
        emptyExpense.m_Date.Set(12, 15, 2026);
        if (kind == kTimeKind)
            EXPECT_EQ(BlobOf(m_app.m_time), BlobOf(emptyTime));
        else
            EXPECT_EQ(BlobOf(m_app.m_expense), BlobOf(emptyExpense));
    }
}

TEST_F(RecordTemplatesTest, NewTemplateStoresTheDialogsRecordUnderTheTypedName)
{
    // The old id is there to be cleared: the callback checks that the record is already without
    // one when the dialog opens, so the new template does not start from the previous record.
    m_app.m_time.GenUnique();
    m_view.editRecord = [this] {
        EXPECT_TRUE(m_app.m_time.GetId().isEmpty());
        m_app.m_time = SampleTimeRecord();
    };
    // The name is asked for after the record dialog is accepted; the rules then store the record
    // under it and put it into the list.
    m_view.names.enqueue(QStringLiteral("Audit"));
    TemplatesDlgRules rules(m_view, kTimeKind, false);
    rules.NewTemplate();
    EXPECT_EQ(m_view.dialogModes, QList<int>{time_dialog::kNew});
    EXPECT_EQ(m_view.list, QStringList{QStringLiteral("Audit")});
    CTRecord back;
    ASSERT_TRUE(LoadTemplate(*m_config, kTimeKind, QStringLiteral("Audit"), back));
    EXPECT_EQ(back.m_strNote, SampleTimeRecord().m_strNote);
}

TEST_F(RecordTemplatesTest, NewTemplateCancelledInTheRecordDialogAsksNoName)
{
    m_view.recordDialogResult = 2;
    TemplatesDlgRules rules(m_view, kTimeKind, false);
    rules.NewTemplate();
    // The record dialog comes first, so cancelling it must end the whole action before the name
    // prompt appears.
    EXPECT_EQ(m_view.prompts, 0);
    EXPECT_TRUE(Stored(kTimeKind).isEmpty());
}

TEST_F(RecordTemplatesTest, AnEmptyNameIsRefusedUntilTheUserGivesUp)
{
    // First round: the empty name brings up the message, OK leads back to the prompt, and "Second
    // try" is accepted and stored.
    m_view.names << QString() << QStringLiteral("Second try");
    m_messages.Answer(IDOK);
    TemplatesDlgRules rules(m_view, kTimeKind, false);
    rules.NewTemplate();
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text, GetResString(ids::IDS_YOU_MUST_ENTER_A_NAME));
    EXPECT_EQ(m_messages.Requests()[0].caption, GetResString(ids::IDS_TEMPLATE_NAME));
    EXPECT_EQ(Stored(kTimeKind), QStringList{QStringLiteral("Second try")});

    // Second round: the empty name is answered with Cancel, so the loop stops and "never used" is
    // not taken from the queue. The store still holds just the entry from the first round.
    m_view.names << QString() << QStringLiteral("never used");
    m_messages.Answer(IDCANCEL);
    rules.NewTemplate();
    EXPECT_EQ(Stored(kTimeKind), QStringList{QStringLiteral("Second try")});
}

TEST_F(RecordTemplatesTest, ANameInOtherCaseAsksBeforeReplacing)
{
    // The store holds "Audit" and the user types "AUDIT". Yes overwrites the contents but keeps
    // the old spelling, No prompts again and takes "Other" as a second entry, Cancel leaves the
    // old template alone.
    const struct {
        const char* what;
        QList<int> answers;
        QStringList stored;
        // 1 if the last name in the stored list has the client entered in the dialog, 0 if it
        // still has the old one.
        int storedClientIsNew;
    } cases[] = {
        {"yes replaces the one entry", {IDYES}, {"Audit"}, 1},
        {"no asks for another name", {IDNO}, {"Audit", "Other"}, 1},
        {"cancel stores nothing", {IDCANCEL}, {"Audit"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh objects for each case, so no answer or template carries over. The rules are passed
        // only the view, so the test relies on the newest configuration and message service being
        // the ones in effect. The working record is still the fixture's.
        ScratchConfig config;
        RecordingMessageService messages;
        FakeTemplatesView view;
        CTRecord old = SampleTimeRecord();
        ASSERT_TRUE(StoreTemplate(*config, kTimeKind, QStringLiteral("Audit"), old));
        // The list starts with the stored name, so a replacement that also inserted its name would
        // leave two entries and fail the size check.
        view.list << QStringLiteral("Audit");
        view.editRecord = [this] { m_app.m_time.m_strClient = QStringLiteral("Globex"); };
        view.names << QStringLiteral("AUDIT") << QStringLiteral("Other");
        for (const int answer : c.answers)
            messages.Answer(answer);
        TemplatesDlgRules rules(view, kTimeKind, false);
        rules.NewTemplate();

        ASSERT_FALSE(messages.Requests().isEmpty());
        EXPECT_EQ(messages.Requests()[0].text, GetResString(ids::IDS_A_TEMPLATE_WITH_THE_SAME));
        EXPECT_EQ(messages.Requests()[0].caption, GetResString(ids::IDS_SAVE_23262));
        QStringList stored;
        config->EnumSubkeys(SectionOf(kTimeKind), stored);
        EXPECT_EQ(stored, c.stored);
        // The list holds each stored name once.
        EXPECT_EQ(view.list.size(), stored.size());
        CTRecord back;
        // The last name is "Audit" for yes and cancel and "Other" for no, which is the entry whose
        // client tells whether the new data was written.
        ASSERT_TRUE(LoadTemplate(*config, kTimeKind, stored.last(), back));
        EXPECT_EQ(back.m_strClient == QStringLiteral("Globex"), c.storedClientIsNew == 1);
    }
}

TEST_F(RecordTemplatesTest, EditRunsTheRecordDialogOnTheTemplateAndStoresItUnderItsName)
{
    CTRecord time = SampleTimeRecord();
    Store(kTimeKind, QStringLiteral("Audit"), time);
    // No name is queued for this test, so an edit that asked for one would get a cancelled prompt.
    // It has to save under the selected name.
    m_view.selected = QStringLiteral("Audit");
    QString idInDialog;
    // Runs while the dialog is open: the template's data must already be in the working record,
    // and the change made here is what should be saved.
    m_view.editRecord = [&] {
        EXPECT_EQ(m_app.m_time.m_strClient, QStringLiteral("ACME"));
        idInDialog = m_app.m_time.GetId();
        m_app.m_time.m_strTask = QStringLiteral("Fieldwork");
    };
    TemplatesDlgRules rules(m_view, kTimeKind, false);
    rules.EditSelected();
    EXPECT_EQ(m_view.dialogModes, QList<int>{time_dialog::kEdit});
    // The record gets a 32 character id for the time the dialog works on it.
    EXPECT_EQ(idInDialog.size(), 32);
    CTRecord back;
    ASSERT_TRUE(LoadTemplate(*m_config, kTimeKind, QStringLiteral("Audit"), back));
    EXPECT_EQ(back.m_strTask, QStringLiteral("Fieldwork"));
    EXPECT_EQ(back.m_strNote, time.m_strNote);

    // Cancelled: the stored template stays as it was.
    m_view.recordDialogResult = 2;
    // The edit does reach the working record; it is the result 2 that keeps it out of the store.
    m_view.editRecord = [this] { m_app.m_time.m_strTask = QStringLiteral("Dropped"); };
    rules.EditSelected();
    ASSERT_TRUE(LoadTemplate(*m_config, kTimeKind, QStringLiteral("Audit"), back));
    EXPECT_EQ(back.m_strTask, QStringLiteral("Fieldwork"));
}

TEST_F(RecordTemplatesTest, BlankCanBeNeitherEditedNorDeleted)
{
    const QString blank = GetResString(ids::IDS_BLANK);
    m_view.selected = blank;
    // Put into the list so that a deletion that went through would be noticed at the end.
    m_view.list << blank;
    TemplatesDlgRules rules(m_view, kTimeKind, false);
    rules.EditSelected();
    rules.DeleteSelected();
    // One message for each refused action, in the order of the calls: edit, then delete. The
    // assert also protects the indexing below.
    ASSERT_EQ(m_messages.Requests().size(), 2);
    EXPECT_EQ(m_messages.Requests()[0].text,
              QStringLiteral("You cannot edit the \"... blank\" template. It automatically "
                             "contains a blank record."));
    EXPECT_EQ(m_messages.Requests()[0].caption, GetResString(ids::IDS_EDIT_23010));
    EXPECT_EQ(m_messages.Requests()[1].text,
              QStringLiteral("You cannot delete the \"... blank\" template. It automatically "
                             "contains a blank record."));
    EXPECT_EQ(m_messages.Requests()[1].caption, GetResString(ids::IDS_DELETE_23223));
    EXPECT_TRUE(m_view.dialogModes.isEmpty());
    EXPECT_EQ(m_view.list, QStringList{blank});
}

TEST_F(RecordTemplatesTest, DeleteAsksOnlyWhileDeletionsAreConfirmed)
{
    const struct {
        const char* what;
        bool confirm;
        int answer;
        bool deleted;
        int questions;
    } cases[] = {
        {"confirmed yes", true, IDYES, true, 1},
        {"confirmed no", true, IDNO, false, 1},
        {"not confirmed", false, IDNO, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchConfig config;
        config->m_bConfirmDelete = c.confirm;
        RecordingMessageService messages;
        messages.Answer(c.answer);
        FakeTemplatesView view;
        CTRecord time = SampleTimeRecord();
        ASSERT_TRUE(StoreTemplate(*config, kTimeKind, QStringLiteral("Audit"), time));
        view.list << QStringLiteral("Audit");
        view.selected = QStringLiteral("Audit");
        TemplatesDlgRules rules(view, kTimeKind, false);
        rules.DeleteSelected();
        EXPECT_EQ(messages.Requests().size(), c.questions);
        // Without confirmation there is no request to index, so the text is checked only where a
        // question is expected.
        if (c.questions) {
            EXPECT_EQ(messages.Requests()[0].text,
                      QStringLiteral("Are you sure you want to delete the \"Audit\" template ?"));
        }
        QStringList stored;
        config->EnumSubkeys(SectionOf(kTimeKind), stored);
        // The stored template and the list entry must go or stay together.
        EXPECT_EQ(stored.isEmpty(), c.deleted);
        EXPECT_EQ(view.list.isEmpty(), c.deleted);
    }
}

// The window: one click on an entry applies it in select mode; the buttons end with 0.

TEST_F(RecordTemplatesTest, DialogClickOnBlankEndsWithOneAndCancelWithZero)
{
    m_app.m_time = SampleTimeRecord();
    {
        CTemplatesDlg dialog(nullptr, kTimeKind, 1);
        // Must be in place before DoModal, which blocks until the dialog closes; the handler then
        // works on the dialog from inside that call.
        const testsupport::NextModalDialog click([](QDialog* shown) {
            auto* list = shown->findChild<QTreeWidget*>();
            QTreeWidgetItem* blank = list->topLevelItem(0);
            // visualItemRect gives viewport coordinates, so the click has to go to the viewport
            // and not to the tree widget itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(blank).center());
        });
        EXPECT_EQ(dialog.DoModal(), 1);
    }
    EXPECT_TRUE(m_app.m_time.m_strClient.isEmpty());
    // The sample was dated 14 March; day 15 comes from the pinned clock, so the click really
    // applied the blank record.
    EXPECT_EQ(m_app.m_time.m_Date.Day(), 15);

    CTemplatesDlg dialog(nullptr, kTimeKind, 1);
    const testsupport::NextModalDialog cancel(testsupport::Reject);
    EXPECT_EQ(dialog.DoModal(), 0);
}

TEST_F(RecordTemplatesTest, DialogCheckBoxSetsAlwaysShowTemplatesAtOnce)
{
    m_config->m_bAlwaysShowTemplates = true;
    CTemplatesDlg dialog(nullptr, kTimeKind, 0);
    const testsupport::NextModalDialog untick([this](QDialog* shown) {
        auto* box = shown->findChild<QCheckBox*>();
        EXPECT_TRUE(box->isChecked());
        box->click();
        // Checked while the dialog is still open: the setting follows the click and does not wait
        // for the dialog to be accepted.
        EXPECT_FALSE(m_config->m_bAlwaysShowTemplates);
        shown->accept();
    });
    // Even though the handler accepts the dialog, management mode reports 0.
    EXPECT_EQ(dialog.DoModal(), 0);
}

TEST_F(RecordTemplatesTest, ExpenseTemplatesAreMadeInTheExpenseDialog)
{
    CTemplatesDlg dialog(nullptr, kExpenseKind, 0);
    auto* newButton = FindCtl<QPushButton>(&dialog, kNew);
    ASSERT_NE(newButton, nullptr);
    ASSERT_TRUE(newButton->isEnabled());
    QString shown;
    // The class name is copied out while the record dialog is still open. Rejecting it then ends
    // the action, so no name prompt follows and the click can return.
    const testsupport::NextModalDialog cancel([&shown](QDialog* record) {
        shown = QString::fromLatin1(record->metaObject()->className());
        testsupport::Reject(record);
    });
    newButton->click();
    EXPECT_EQ(shown, "ExpenseRecordDialog");
}

TEST_F(RecordTemplatesTest, BothRecordDialogsShowTwentyCharacterNamesWhole640PixelsWide)
{
    CTRecord record;
    CTRecord pickerScratch;
    CTRecord durationScratch;
    TimeRecordDialog timeDialog(nullptr, record, pickerScratch, durationScratch, time_dialog::kNew,
                                false);
    CERecord expense;
    ExpenseRecordDialog expenseDialog(nullptr, expense, expense_dialog::kNew);
    const struct {
        QDialog* dialog;
        QStringList boxes;
    } cases[] = {
        {&timeDialog, {"clientCombo", "projectCombo", "subprojectCombo", "taskCombo"}},
        {&expenseDialog, {"clientCombo", "projectCombo", "descriptionCombo", "paymentCombo"}},
    };
    // Exactly 20 characters: 9 + 1 + 7 + 1 + 2.
    const QString name = QStringLiteral("Northwind Traders Co");
    for (const auto& c : cases) {
        QStringList narrow;
        for (const QString& box : c.boxes) {
            // The room for text: the box less its arrow button and frame.
            auto* combo = c.dialog->findChild<QComboBox*>(box);
            // A combo box that is not found counts as too narrow, so a wrong object name fails the
            // test too. The 30 pixels are taken off the minimum width before it is compared with
            // the width of the text.
            if (!combo || combo->minimumSizeHint().width() - 30 <
                              combo->fontMetrics().horizontalAdvance(name))
                narrow << box;
        }
        // Collecting the names first lets one failure report all boxes of a dialog that are too
        // small.
        EXPECT_EQ(narrow, QStringList()) << c.dialog->metaObject()->className();
        EXPECT_LE(c.dialog->minimumSizeHint().width(), 640)
            << c.dialog->metaObject()->className() << " fits a 640 x 480 screen";
    }
}

} // namespace
