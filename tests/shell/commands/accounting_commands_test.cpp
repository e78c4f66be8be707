// The accounting exports and list imports as the user runs them from the main window: the
// dialogs, the files they write, and what happens to the exported records.

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/expense_record.h"
#include "core/widgets/file_folders.h"
#include "exchange/accounting/accounting_exports.h"
#include "exchange/csv/exchange_file_prompts.h"
#include "exchange/csv/post_export_dialog.h"
#include "platform/control_id.h"
#include "resources/command_ids.h"
#include "shell/commands/post_export_prompt.h"
#include "shell/record_list/record_list_model.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/modal_dialog_sequence.h"
#include "tests/support/scoped_slot.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace accounting_commands_test {

/// Answers the save prompt with a fixed file, as a user who picks it.
class FixedSavePrompt : public ExchangeFilePrompts {
public:
    // The path is fixed for the life of the object, so consecutive exports in a test are all
    // answered with the same file.
    explicit FixedSavePrompt(QString path)
        : m_path(std::move(path))
    {
    }
    std::optional<QString> AskOpenFileName(QWidget*, const QStringList&) override { return m_path; }
    std::optional<QString> AskSaveFileName(QWidget*, const QString& proposed, const QString&,
                                           const QString&, const QString&) override
    {
        proposed_ = proposed;
        return m_path;
    }
    QString proposed_;

private:
    QString m_path;
    // Registers this object through SetExchangeFilePrompts. It stands after m_path because members
    // are built in order of declaration and destroyed in reverse, so the path is ready before the
    // prompt is installed.
    testsupport::ScopedSlot<&SetExchangeFilePrompts> m_installed{this};
};

/// Types the file name into the file dialog of an export or list import.
void TypeFileName(QDialog* dialog, const QString& path)
{
    auto* edit = FindCtl<QLineEdit>(dialog, 1067);
    ASSERT_NE(edit, nullptr);
    edit->setText(path);
}

// Looks the control up as a QAbstractButton, so one helper serves push buttons such as OK (1) and
// Cancel (2) and radio buttons such as 1033. Qt ignores the click while a button is disabled.
void Press(QDialog* dialog, int id)
{
    auto* button = FindCtl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

/// Answers the post-export dialog with an action's radio button and OK.
std::function<void(QDialog*)> AnswerPostExport(int radioId)
{
    // The id is captured by value because the returned function runs later, when the dialog opens.
    // The radio button has to be pressed before accept(), which closes the dialog with the choice
    // made so far.
    return [radioId](QDialog* dialog) {
        Press(dialog, radioId);
        dialog->accept();
    };
}

// Starts the main window with three billable time records of 10 March 2026, alike but for their
// client, and a scratch folder for the files. Tests check the rows, queue answers to the dialogs,
// run a command and then read the results.
class AccountingCommandTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // looked for here before m_frame is used.
        ASSERT_FALSE(HasFailure());
        ShowTimeRecordList();
        // The records have a fixed date, so the period is widened to all days; otherwise the rows
        // CheckAll looks up would depend on the day the test runs.
        m_frame->ExecuteCommand(ids::ID_QUICKNAV_ALL);
        std::vector<CTRecord> records;
        for (const char* client : {"Acme", "Baker", "Cole"}) {
            CTRecord record;
            record.GenUnique();
            record.m_Date.Set(3, 10, 2026);
            record.m_strClient = QString::fromLatin1(client);
            record.m_strProject = QStringLiteral("Web");
            record.SetDurationSpan(1, 30);
            record.SetBillable(true);
            records.push_back(record);
        }
        m_ids = AddAndRefresh(records);
        m_folder = testenv::scratchDir(QStringLiteral("accounting"));
    }

    RecordListModel& Rows() { return m_frame->RecordList()->Model(); }
    void CheckAll()
    {
        for (const QString& id : m_ids)
            Rows().SetChecked(Rows().Rows().FindRow(id), true);
    }
    const CTRecord* Stored(const QString& id)
    {
        return dynamic_cast<const CTRecord*>(m_frame->GetActiveDocument()->FindRecord(id));
    }
    QString Path(const char* name) const { return m_folder + u'/' + QLatin1StringView(name); }
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const MessageRequest& request : m_messages.Requests())
            texts.append(request.text);
        return texts;
    }

    // Installed before the program starts, as the program's main does.
    testsupport::ScopedSlot<&SetPostExportPrompt> m_prompt{&RunPostExportDialog};
    QStringList m_ids;
    QString m_folder;
};

} // namespace accounting_commands_test

using namespace accounting_commands_test;

// Two dialogs open in turn: the export dialog, which takes the file and header values, and the
// post-export dialog, where choice 1033 leads to the records being marked. The Quicken test
// cancels that second dialog and finds them unmarked.
TEST_F(AccountingCommandTest, TimerExportWritesTheCheckedRecordsAndMarksThemExportedAsChosen)
{
    CheckAll();
    const QString path = Path("timer.iif");
    {
        // The answers are queued before the command runs, because ExecuteCommand does not return
        // until its modal dialogs have closed. Acted() then shows that both were met.
        const testsupport::ModalDialogSequence dialogs(
            {[&](QDialog* dialog) {
                 EXPECT_EQ(FindCtl<QLineEdit>(dialog, 2050)->text(), "N");
                 EXPECT_EQ(FindCtl<QLineEdit>(dialog, 2051)->text(), "Y");
                 EXPECT_TRUE(FindCtl<QLineEdit>(dialog, 2046)->text().isEmpty());
                 TypeFileName(dialog, path);
                 FindCtl<QLineEdit>(dialog, 2048)->setText("River Consulting");
                 Press(dialog, 1);
             },
             AnswerPostExport(1033)});
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_EXPORT_QUICKBOOKS_TIMER));
        EXPECT_EQ(dialogs.Acted(), 2);
    }
    // Before any Timer list import no header value is stored, which is no error: the user
    // types them into the dialog.
    EXPECT_TRUE(m_messages.Requests().isEmpty());

    const QByteArray file = testenv::fileBytes(path);
    EXPECT_TRUE(file.startsWith("\r\n!TIMERHDR\tVER\t")) << file.left(40).toStdString();
    // The header values in order: version and release left empty, the typed company name, the N
    // and Y the dialog offered, and an empty creation time. The list import test spells out the
    // column names.
    EXPECT_TRUE(file.contains("\r\nTIMERHDR\t\t\tRiver Consulting\tN\tY\t\r\n"));
    EXPECT_EQ(file.count("\r\nTIMEACT\t"), 3);
    EXPECT_TRUE(file.contains("\tWeb\tAcme\t\t\t01:30\t\t\tN\t1\r\n"));
    for (const QString& id : m_ids)
        EXPECT_TRUE(Stored(id)->m_bExported);
}

// In the first run the replace question gets No and the dialog is cancelled; in the second it gets
// Yes and the file is written. Both type the bare name, so the full path in the question shows
// that it was resolved against the documents folder.
TEST_F(AccountingCommandTest, TheExportFileBoxTakesARelativeNameInDocumentsAndAsksBeforeReplacing)
{
    CheckAll();
    SetDocumentsFolder(m_folder);
    const QString path = Path("timer.iif");
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    {
        // No (the default) leaves the dialog open with its name.
        const testsupport::ModalDialogSequence dialogs({[&](QDialog* dialog) {
            TypeFileName(dialog, QStringLiteral("timer.iif"));
            Press(dialog, 1);
            EXPECT_TRUE(dialog->isVisible());
            Press(dialog, 2);
        }});
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_EXPORT_QUICKBOOKS_TIMER));
        EXPECT_EQ(dialogs.Acted(), 1);
    }
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              path + QStringLiteral(" already exists.\n\nDo you want to replace it?"));
    EXPECT_EQ(testenv::fileBytes(path), "earlier");

    // Set before the command, since the question is raised and answered inside ExecuteCommand.
    m_messages.Answer(IDYES);
    {
        const testsupport::ModalDialogSequence dialogs({[&](QDialog* dialog) {
                                                            TypeFileName(dialog, "timer.iif");
                                                            Press(dialog, 1);
                                                        },
                                                        AnswerPostExport(1033)});
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_EXPORT_QUICKBOOKS_TIMER));
        EXPECT_EQ(dialogs.Acted(), 2);
    }
    SetDocumentsFolder({});
    EXPECT_TRUE(testenv::fileBytes(path).startsWith("\r\n!TIMERHDR\t"));
}

TEST_F(AccountingCommandTest, TimerListImportFeedsThePulldownsAndTheNextTimerExport)
{
    const QString list = Path("timer-list.iif");
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The employees and items each hold one name to take and one to leave: Old Hand is marked
    // HIDDEN, and Cable is a PART where Design is a SERV item. Web is put into list 17 below, so
    // the import also meets a known name.
    file.write("!TIMERHDR\tVER\tREL\tCOMPANYNAME\tIMPORTEDBEFORE\tFROMTIMER\tCOMPANYCREATETIME\r\n"
               "TIMERHDR\t8\t0\tRiver Consulting\tN\tY\t1055167327\r\n"
               "!EMP\tNAME\tHIDDEN\r\nEMP\tAnna Berg\tN\r\nEMP\tOld Hand\tY\r\n"
               "!CUST\tNAME\r\nCUST\tWeb\r\nCUST\tHarbour Works\r\n"
               "!INVITEM\tNAME\tINVITEMTYPE\r\nINVITEM\tDesign\tSERV\r\nINVITEM\tCable\tPART\r\n");
    file.close();
    PulldownInfoCache& cache = *GetAppObject()->GetPulldownCache();
    ASSERT_TRUE(cache.AddItem("Web", 17, false));
    {
        const testsupport::NextModalDialog review([&](QDialog* dialog) {
            Press(dialog, 1); // nothing loaded: OK stays without effect
            ASSERT_TRUE(dialog->isVisible());
            TypeFileName(dialog, list);
            Press(dialog, 2044);
            EXPECT_EQ(FindCtl<QTreeWidget>(dialog, 2045)->topLevelItemCount(), 20)
                << "7 header, 3 + 2 + 2 + 3 + 3 list rows";
            Press(dialog, 1);
        });
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_IMPORT_QUICKBOOKS_TIMER_LISTS));
        EXPECT_TRUE(review.Acted());
    }
    EXPECT_TRUE(m_messages.Requests().isEmpty());
    // Names from EMP go to list 16, CUST to 17 and INVITEM to 33. ValueNew means the list does not
    // hold the name, as expected for the hidden employee and the part.
    EXPECT_EQ(cache.CheckValueInList(16, "Anna Berg"), PulldownInfoCache::ValueNotNew);
    EXPECT_EQ(cache.CheckValueInList(16, "Old Hand"), PulldownInfoCache::ValueNew);
    EXPECT_EQ(cache.CheckValueInList(17, "Harbour Works"), PulldownInfoCache::ValueNotNew);
    EXPECT_EQ(cache.CheckValueInList(33, "Design"), PulldownInfoCache::ValueNotNew);
    EXPECT_EQ(cache.CheckValueInList(33, "Cable"), PulldownInfoCache::ValueNew);

    // The next Timer export finds the header values the import stored.
    CheckAll();
    {
        const testsupport::NextModalDialog target([](QDialog* dialog) {
            // The values come from the imported TIMERHDR line: 8 from VER and 1055167327 from
            // COMPANYCREATETIME. Without an import, the first test finds field 2046 empty.
            EXPECT_EQ(FindCtl<QLineEdit>(dialog, 2046)->text(), "8");
            EXPECT_EQ(FindCtl<QLineEdit>(dialog, 2049)->text(), "1055167327");
            testsupport::Reject(dialog);
        });
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_EXPORT_QUICKBOOKS_TIMER));
    }
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(AccountingCommandTest, ListImportsReportBadFilesByLineAndTakeNothing)
{
    const QString list = Path("broken.iif");
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("!CUST\tNAME\r\nCUST\tNew Customer\r\nVEND\tStray\r\n");
    file.close();
    {
        const testsupport::NextModalDialog review([&](QDialog* dialog) {
            TypeFileName(dialog, list);
            Press(dialog, 2044);
            EXPECT_EQ(FindCtl<QTreeWidget>(dialog, 2045)->topLevelItemCount(), 0);
            Press(dialog, 1);
            ASSERT_TRUE(dialog->isVisible()) << "nothing loaded, nothing to take";
            testsupport::Reject(dialog);
        });
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_IMPORT_QUICKBOOKS_LISTS));
    }
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].caption, "QuickBooks Import");
    EXPECT_TRUE(m_messages.Requests()[0].text.contains(
        list + " (3) : error : data element (VEND) type name does not match preceeding element "
               "definition (!CUST) type name."));
    EXPECT_EQ(GetAppObject()->GetPulldownCache()->CheckValueInList(17, "New Customer"),
              PulldownInfoCache::ValueNew);
}

// The file has the header of a Timer list, but the account list import looks for !HDR and does not
// take !TIMERHDR for it. The customer line further down is then left out of list 17 as well.
TEST_F(AccountingCommandTest, AnAccountListImportOfATimerListFindsNoListHeader)
{
    const QString list = Path("timer-list.iif");
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("!TIMERHDR\tVER\r\nTIMERHDR\t8\r\n!CUST\tNAME\r\nCUST\tHarbour Works\r\n");
    file.close();
    const testsupport::NextModalDialog review([&](QDialog* dialog) {
        TypeFileName(dialog, list);
        Press(dialog, 2044);
        Press(dialog, 1);
    });
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_IMPORT_QUICKBOOKS_LISTS));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_messages.Requests()[0].text.startsWith(
        "Hourloom could not locate QuickBooks list header (!HDR)."));
    EXPECT_EQ(GetAppObject()->GetPulldownCache()->CheckValueInList(17, "Harbour Works"),
              PulldownInfoCache::ValueNew);
}

TEST_F(AccountingCommandTest, TimeslipsListImportAddsOnlyNewNamesToItsList)
{
    const QString list = Path("clients.txt");
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first field of a line is the name. Quotes keep a comma inside it, so the second line
    // gives Smith, John and not Smith.
    file.write("Acme,Main St\r\n\"Smith, John\",Oak Rd\r\n");
    file.close();
    ASSERT_TRUE(GetAppObject()->GetPulldownCache()->AddItem("Acme", 16, false));
    const testsupport::NextModalDialog review([&](QDialog* dialog) {
        TypeFileName(dialog, list);
        Press(dialog, 2044);
        EXPECT_EQ(FindCtl<QTreeWidget>(dialog, 2045)->topLevelItemCount(), 2);
        Press(dialog, 1);
    });
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_IMPORT_TIMESLIPS_CLIENTS));
    EXPECT_TRUE(review.Acted());
    QStringList clients;
    // The list is read out and counted, because CheckValueInList says whether a name is held but
    // not how often.
    for (const PulldownItemPtr& item : *GetAppObject()->GetPulldownCache()->GetList(16))
        clients.append(item->GetDisplayText());
    EXPECT_EQ(clients.count("Acme"), 1) << "a name the list holds is not added again";
    EXPECT_EQ(clients.count("Smith, John"), 1);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

// The file name comes from the installed prompt, unlike the Timer export, whose dialog has its own
// file field. Cancelling the post-export dialog does not undo the file: it is complete on disk
// while the records stay unmarked.
TEST_F(AccountingCommandTest, QuickenExportWritesWithTheOptionsAndCancelOfPostExportChangesNothing)
{
    CheckAll();
    FixedSavePrompt prompt(Path("time.qif"));
    {
        const testsupport::ModalDialogSequence dialogs(
            {[](QDialog* dialog) {
                 EXPECT_TRUE(FindCtl<QRadioButton>(dialog, 2036)->isChecked());
                 EXPECT_TRUE(FindCtl<QRadioButton>(dialog, 2038)->isChecked()) << "time mode";
                 Press(dialog, 2037);
                 EXPECT_FALSE(FindCtl<QRadioButton>(dialog, 2036)->isChecked());
                 Press(dialog, 1);
             },
             [](QDialog* dialog) {
                 // The action is chosen and then cancelled, so the check at the end shows that a
                 // selected radio button alone does not mark the records.
                 Press(dialog, 1033);
                 testsupport::Reject(dialog);
             }});
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_EXPORT_QUICKEN));
        EXPECT_EQ(dialogs.Acted(), 2);
    }
    EXPECT_EQ(prompt.proposed_, "hourloom.time.export");
    const QByteArray file = testenv::fileBytes(Path("time.qif"));
    EXPECT_TRUE(file.startsWith("!Type:Oth L\r\nD")) << file.left(20).toStdString();
    EXPECT_EQ(file.count("\r\n^\r\n"), 3);
    EXPECT_EQ(file.count("\r\nU"), 3) << "amounts under U";
    EXPECT_TRUE(file.contains("\r\nPAcme,Web,\r\n"));
    for (const QString& id : m_ids)
        EXPECT_FALSE(Stored(id)->m_bExported);
}

// The question about the character is left at its default answer, No. Nothing is then written, not
// even an empty file, and the post-export prompt is not reached.
TEST_F(AccountingCommandTest, ACharacterTheFileCannotHoldIsAskedAboutAndNoWritesNothing)
{
    CTRecord record;
    record.GenUnique();
    record.m_Date.Set(3, 11, 2026);
    record.m_strClient = QStringLiteral("\u0141\u00f3d\u017a Works");
    m_ids += AddAndRefresh({record});
    CheckAll();
    const QString path = Path("timeslips.txt");
    int asked = 0;
    // Takes the place of the fixture's prompt and counts the calls, so an unwanted post-export
    // question shows up as a count above 0 instead of opening a dialog.
    const testsupport::ScopedSlot<&SetPostExportPrompt> prompt([&asked] {
        ++asked;
        return 3;
    });
    const testsupport::NextModalDialog target([&](QDialog* dialog) {
        TypeFileName(dialog, path);
        Press(dialog, 1);
    });
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_EXPORT_TIMESLIPS));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_messages.Requests()[0].text.startsWith("The character '\u0141' in \"Time"));
    EXPECT_EQ(m_messages.Requests()[0].caption, "Timeslips Data Export");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(asked, 0);
}

// Two exports over an existing file: one breaks off while writing, the other is refused for a
// character. Both times the replacement is agreed to, and the old content must still survive, with
// no partial file beside it and no record marked.
TEST_F(AccountingCommandTest, ARefusedOrFailedQuickenExportLeavesAnExistingFileAsItWas)
{
    const QString path = Path("earlier.qif");
    // These 36 bytes fit under the 64-byte limit set below, and the text differs from what the
    // export writes, so an overwrite would show.
    const QByteArray earlier = "!Type:Oth L\r\nDan earlier export\r\n^\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    CheckAll();
    FixedSavePrompt prompt(path);
    const auto answerOptions = [](QDialog* dialog) { Press(dialog, 1); };
    {
        // A write that fails half way, as on a full disk.
        const testsupport::FileSizeLimit full(64);
        // If the limit could not be set, the export would succeed and the test would prove
        // nothing, so it stops here.
        ASSERT_TRUE(full.IsSet());
        const testsupport::NextModalDialog options(answerOptions);
        m_messages.Answer(IDYES); // replace the earlier file
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_EXPORT_QUICKEN));
    }
    // Requests() keeps growing through the test: the replace question and the write failure make
    // two here, and the second export adds its own pair, which puts the character message at index
    // 3.
    ASSERT_EQ(m_messages.Requests().size(), 2);
    EXPECT_TRUE(m_messages.Requests()[0].text.endsWith("Do you want to replace it?"));
    EXPECT_TRUE(m_messages.Requests()[1].text.startsWith("Export file write failed"));
    EXPECT_EQ(testenv::fileBytes(path), earlier);

    // A character the file cannot hold: refused before anything is written.
    CTRecord record;
    record.GenUnique();
    record.m_Date.Set(3, 11, 2026);
    record.m_strClient = QStringLiteral("\u0141\u00f3d\u017a Works");
    m_ids += AddAndRefresh({record});
    CheckAll();
    {
        const testsupport::NextModalDialog options(answerOptions);
        m_messages.Answer(IDYES);
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_EXPORT_QUICKEN));
    }
    ASSERT_EQ(m_messages.Requests().size(), 4);
    EXPECT_TRUE(m_messages.Requests()[3].text.startsWith("The character '\u0141'"));
    EXPECT_EQ(testenv::fileBytes(path), earlier);
    // Hidden files are listed as well, so a leftover temporary file of either export would be
    // found.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("earlier.qif")});
    for (const QString& id : m_ids)
        EXPECT_FALSE(Stored(id)->m_bExported);
}

// Calls the export directly, since checked rows could not supply an id without a record. The first
// record is written and the second id is not found, so the export stops with one line in the file,
// although the third id is valid. The processing callback is not called.
TEST_F(AccountingCommandTest, AnExportStoppedByAMissingRecordKeepsWhatItWroteAndProcessesNothing)
{
    int processed = 0;
    const ExportHost host{m_frame, m_frame->GetActiveDocument(),
                          [&processed](const UnivDataRefCol&) { return ++processed; }};
    const QString path = Path("stopped.txt");
    const testsupport::NextModalDialog target([&](QDialog* dialog) {
        TypeFileName(dialog, path);
        Press(dialog, 1);
    });
    DoMainWndExportTimeslips(
        host, {m_ids[0], QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), m_ids[2]});
    EXPECT_EQ(processed, 0);
    EXPECT_EQ(testenv::fileBytes(path).count("\r\n"), 1);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              "Export operation interrupted. The export data file might be incomplete.");
}

// The fixture shows time records and this export is for expenses, so the call ends in the message.
// No dialog answer is queued and the processing callback is empty, as neither is needed.
TEST_F(AccountingCommandTest, TheTransactionExportAsksForExpenseMode)
{
    const ExportHost host{m_frame, m_frame->GetActiveDocument(), {}};
    DoMainWndExportQuickBooksTransactions(host, m_ids);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_messages.Requests()[0].text.startsWith(
        "To export Hourloom expense data as QuickBooks transaction entries"));
    EXPECT_EQ(m_messages.Requests()[0].caption, "QuickBooks Transaction Data Export");
}
