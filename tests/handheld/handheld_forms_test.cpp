// The handheld's full-screen forms of the shared dialogs: each is built from the handheld's
// template of the same id, carries that template's control ids, fits the device's client area,
// and follows the same rules as the desktop's form.

#include "core/config/column_set.h"
#include "core/document/record_filters.h"
#include "core/document/report_definition.h"
#include "core/values/build_variant.h"
#include "core/widgets/device_file_dialog.h"
#include "core/widgets/device_input.h"
#include "core/widgets/edit_menu.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/text_input_dialog.h"
#include "entry/expense/quickbooks_transaction_dialog.h"
#include "entry/pulldowns/pulldown_content_dialog.h"
#include "entry/pulldowns/pulldown_dep_dialog.h"
#include "entry/search/expense_search_dialog.h"
#include "entry/search/time_search_dialog.h"
#include "entry/shared/pulldown_picker_dialog.h"
#include "exchange/csv/csv_format_dialog.h"
#include "exchange/csv/csv_format_settings.h"
#include "exchange/csv/exchange_file_prompts.h"
#include "exchange/csv/post_export_dialog.h"
#include "platform/control_id.h"
#include "platform/memory_status.h"
#include "platform/resource_library.h"
#include "reporting/options/report_options_sheet.h"
#include "resources/resource_module.h"
#include "shell/commands/about_box.h"
#include "shell/options/column_chooser.h"
#include "shell/options/option_dialogs.h"
#include "tests/support/memory_profile.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/scratch_config.h"
#include "tests/support/test_app_object.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace handheld_forms_test {

/// The handheld program's resource library and build variant, with a pulldown cache.
class HandheldForms : public testing::Test {
protected:
    // The resource library is loaded before its module is installed, because the dialogs built
    // later look their templates up through GetResourceModule(). A failed load returns from here
    // with m_installed still null, and googletest then skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Load(QStringLiteral(HOURLOOM_HOST_PROGRAMS "/handheld")))
            << m_library.ErrorString().toStdString();
        m_installed = std::make_unique<Installed>(m_library.Module());
    }

    /// `dialog` as the form of template `id`, the test failing when it is not one.
    static TemplateDialog* Expect(QDialog* dialog, int id)
    {
        // The cast gives null for a dialog of another class. EXPECT only records that failure, so
        // null is returned and callers have to test for it. A form with the wrong id is reported
        // too but still returned, so the caller's steps go on with it.
        auto* form = qobject_cast<TemplateDialog*>(dialog);
        EXPECT_NE(form, nullptr) << "not a template form: " << id;
        if (!form)
            return nullptr;
        EXPECT_EQ(form->TemplateId(), id);
        return form;
    }

    // The button is found by its object name "ok" and not by a control id, since it sits in the
    // form's title strip and not among the template's controls. The dialog must have such a
    // QToolButton, as the result is used unchecked. QAbstractButton::click() does nothing on a
    // disabled button.
    static void PressOk(QDialog* dialog)
    {
        dialog->findChild<QToolButton*>(QStringLiteral("ok"))->click();
    }

    using Installed = testsupport::ScopedSlot<&SetResourceModule, &GetResourceModule>;
    // Declared before m_installed because members are destroyed in reverse order: the slot that
    // refers to this library's module goes first, the library after it. Swapping the two would
    // leave the installed module pointing into a destroyed library.
    ResourceLibrary m_library;
    std::unique_ptr<Installed> m_installed;
    // Set while the fixture is being constructed, so the handheld variant is in force before m_app
    // is built and before SetUp or a test body creates a form.
    testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> m_variant{BuildVariant::Handheld};
    testsupport::TestAppObject m_app;
};

// ---- QuickBooks transaction ---------------------------------------------------------------------

class HandheldQuickBooks : public HandheldForms {
protected:
    // The base SetUp comes first so that the handheld's templates are installed before a form is
    // opened. The items fill the combos: list 68 the two account combos, lists 16 and 17 together
    // the two name combos, list 32 the two class combos.
    void SetUp() override
    {
        HandheldForms::SetUp();
        // Accounts and names are added against alphabetical order, "travel" before "Office" and
        // "Zenith" before "Acme:Web", so a combo that kept the order of entry would fail the
        // comparison with the sorted lists.
        m_app.AddItem(68, "travel");
        m_app.AddItem(68, "Office");
        m_app.AddItem(16, "Zenith");
        m_app.AddItem(17, "Acme:Web");
        m_app.AddItem(32, "Overhead");
        // Splits the stored texts into the seven members. "(SPLIT) travel ~ Office" gives the
        // transaction account "travel" and the distribution account "Office"; "(SPLIT) Zenith ~
        // Acme:Web" does the same for the names. The empty class text leaves both classes empty.
        m_dlg.TakeApart("(CHECK) Check", "(SPLIT) travel ~ Office", "(SPLIT) Zenith ~ Acme:Web",
                        "");
    }

    // Opens m_dlg and runs `act` on its form while it is open, returning DoModal's result. The
    // hook has to exist before DoModal, which does not return until the dialog closes. For the
    // same reason `act` must end by closing the form, and a dialog that is no template form is
    // rejected here.
    int Run(const std::function<void(TemplateDialog*)>& act)
    {
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            if (TemplateDialog* form = Expect(dialog, QuickBooksTransactionDlg::kDialogId))
                act(form);
            else
                testsupport::Reject(dialog);
        });
        return m_dlg.DoModal();
    }

    // The search starts at the form's client widget, which holds the template's controls; the
    // title strip with its "ok" is reached through PressOk instead.
    static QComboBox* Combo(TemplateDialog* form, int id)
    {
        return FindCtl<QComboBox>(form->Client(), id);
    }

    static QStringList Entries(const QComboBox* combo)
    {
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        return entries;
    }

    // The order is that of the combos' ids, 2059 to 2065, so the entry at index i belongs to
    // control 2059 + i. The comparison with the texts shown depends on it: index 1 is the
    // transaction account in 2060, index 6 the distribution class in 2065.
    QStringList Members() const
    {
        return {m_dlg.TransactionType,  m_dlg.TransactionAccount,  m_dlg.TransactionName,
                m_dlg.TransactionClass, m_dlg.DistributionAccount, m_dlg.DistributionName,
                m_dlg.DistributionClass};
    }

    // Kept in the fixture so that SetUp can fill it, Run can open it and a test can read its
    // members after the form has closed.
    QuickBooksTransactionDlg m_dlg{nullptr};
};

TEST_F(HandheldQuickBooks, OpensFullScreenWithTheTextsAndSortedListsInEachCombo)
{
    QStringList shown;
    QList<QStringList> lists;
    // Starts false and is set to true inside the hook, so the check after Run fails if the hook
    // never reached the form.
    bool everyComboHasTheEditMenu = false;
    Run([&](TemplateDialog* form) {
        // A full-screen form is as wide as the client area and taller by the title strip, which
        // the form draws itself. The template has to fit the client area alone, hence the two
        // separate limits that follow.
        EXPECT_EQ(form->size(), QSize(kDeviceClientArea.width(),
                                      kDeviceTitleHeight + kDeviceClientArea.height()));
        EXPECT_LE(form->TemplateSize().width(), kDeviceClientArea.width());
        EXPECT_LE(form->TemplateSize().height(), kDeviceClientArea.height());
        const QList<QWidget*> fields = form->EditMenu().Fields();
        everyComboHasTheEditMenu = true;
        for (int id = 2059; id <= 2065; ++id) {
            QComboBox* combo = Combo(form, id);
            shown << combo->currentText();
            lists << Entries(combo);
            // The edit menu keeps a list of the text fields it serves. For a combo that is the
            // line edit embedded in it, which exists only while the combo is editable, so both
            // conditions are needed.
            everyComboHasTheEditMenu &= combo->isEditable() && fields.contains(combo->lineEdit());
        }
        // Rejecting leaves the seven members as they were, so Members() can still be compared with
        // the texts that were on screen.
        testsupport::Reject(form);
    });
    EXPECT_TRUE(everyComboHasTheEditMenu);
    EXPECT_EQ(shown, Members());
    EXPECT_EQ(shown,
              QStringList({"(CHECK) Check", "travel", "Zenith", "", "Office", "Acme:Web", ""}));
    // Fatal because the lists are indexed up to 6 below; the index is the control id less 2059.
    ASSERT_EQ(lists.size(), 7);
    // Sorted without regard to letter case; clients and projects share the name combos.
    const QStringList accounts = {"Office", "travel"};
    const QStringList names = {"Acme:Web", "Zenith"};
    EXPECT_EQ(lists[1], accounts);
    EXPECT_EQ(lists[2], names);
    EXPECT_EQ(lists[3], QStringList{"Overhead"});
    EXPECT_EQ(lists[4], accounts);
    EXPECT_EQ(lists[5], names);
    EXPECT_EQ(lists[6], QStringList{"Overhead"});
    // The nineteen types, in alphabetical order.
    const QStringList& types = lists[0];
    ASSERT_EQ(types.size(), 19);
    // The comparison is strict, as std::is_sorted requires of its ordering. On failure the whole
    // list is printed, joined with bars, so that the entry out of place can be seen.
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    })) << types.join('|').toStdString();
    EXPECT_TRUE(types.contains("(DEPOSIT) Bank/money market deposit"));
}

TEST_F(HandheldQuickBooks, OkInTheTitleStripTakesWhatIsChosenAndTyped)
{
    const int result = Run([&](TemplateDialog* form) {
        QComboBox* type = Combo(form, QuickBooksTransactionDlg::kTypeId);
        // findText gives -1 when the entry is absent, which would select nothing; the check of
        // TransactionType after the dialog closes would then fail.
        type->setCurrentIndex(type->findText("(DEPOSIT) Bank/money market deposit"));
        QLineEdit* account = Combo(form, 2060)->lineEdit();
        account->clear();
        // The text is not among the combo's entries and contains an ampersand, so it has to come
        // back exactly as typed and not be matched to a listed account.
        QTest::keyClicks(account, "Meals & Entertainment");
        // Return in a field must not end the dialog. The typing into control 2065 comes after it,
        // and the check of DistributionClass fails if the form was already closed and read at this
        // point.
        QTest::keyClick(account, Qt::Key_Return);
        // With 1100 characters the text is longer than what is read from a field, so the last 77
        // have to be dropped.
        QTest::keyClicks(Combo(form, 2065)->lineEdit(), QString(1100, 'c'));
        PressOk(form);
    });
    EXPECT_EQ(result, QuickBooksTransactionDlg::Ok);
    EXPECT_EQ(m_dlg.TransactionType, "(DEPOSIT) Bank/money market deposit");
    EXPECT_EQ(m_dlg.TransactionAccount, "Meals & Entertainment");
    // This combo was not touched, so "ok" has to give back the text it was opened with.
    EXPECT_EQ(m_dlg.DistributionAccount, "Office");
    // At most 1023 characters are read from a field.
    EXPECT_EQ(m_dlg.DistributionClass, QString(1023, 'c'));
}

TEST_F(HandheldQuickBooks, CancelAfterTypingLeavesAllSevenTexts)
{
    // Taken before the dialog opens, then compared with the members after a cancel. Each of the
    // seven combos is typed into in between, so a field written back on cancel would show as a
    // difference.
    const QStringList before = Members();
    const int result = Run([&](TemplateDialog* form) {
        for (int id = 2059; id <= 2065; ++id)
            QTest::keyClicks(Combo(form, id)->lineEdit(), "x");
        // Control 2 is the form's cancel button, a template control found in the client area,
        // unlike "ok" in the title strip.
        FindCtl<QPushButton>(form->Client(), 2)->click();
    });
    EXPECT_EQ(result, QuickBooksTransactionDlg::Cancel);
    EXPECT_EQ(Members(), before);
}

// ---- every handheld form: its template's ids, within the client area -------------------------

/// The ids of the controls of the handheld's template `id`.
QList<int> TemplateControlIds(int id)
{
    // Read from the installed module, so the fixture's SetUp must have run. Controls marked kNoId
    // are left out, as they cannot be looked up by id. An unknown template records a failure and
    // gives an empty list.
    QList<int> ids;
    const DialogTemplateResource* dialog = GetResourceModule()->LoadDialog(id);
    EXPECT_NE(dialog, nullptr) << id;
    if (dialog) {
        for (const DialogControlResource& control : dialog->controls) {
            if (control.id != DialogControlResource::kNoId)
                ids.append(control.id);
        }
    }
    return ids;
}

/// `form` carries `id` and every id of `controls`, each control lying within the device's
/// client area of `client`.
void ExpectForm(const QWidget* form, const QWidget* client, int id, const QList<int>& controls)
{
    // Fatal inside this helper only: it returns to the caller, which carries on. It must come
    // before the lookups, which search from `client`.
    ASSERT_NE(client, nullptr) << id;
    EXPECT_EQ(form->property(kCtlIdProperty).toInt(), id);
    // The area starts at 0,0 because places are measured from the client widget's own corner, so
    // the height of the title strip does not count against a control.
    const QRect area(QPoint(0, 0), kDeviceClientArea);
    for (const int control : controls) {
        const QWidget* widget = FindCtl(client, control);
        EXPECT_NE(widget, nullptr) << id << ": no control " << control;
        if (widget) {
            // A control's own position is relative to its direct parent. Mapping its corner to
            // `client` gives the right place for a control nested in another widget too. A control
            // ending exactly at the area's edge still counts as inside.
            const QRect place(widget->mapTo(client, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(area.contains(place)) << id << ": control " << control << " lies outside";
        }
    }
}

TEST_F(HandheldForms, EachOpensFromItsTemplateWithItsIdsAndFitsTheScreen)
{
    // The profile, configuration and documents folder are set up before the table, since its
    // openers read or capture them when they run.
    MemoryProfile profile;
    ScratchConfig config;
    QTemporaryDir documents;
    SetDocumentsFolder(documents.path());
    // For the two file dialogs the expected controls are written out by hand, with 2 for cancel,
    // while the other rows take theirs from the template.
    const QList<int> openIds = {2, device_files::kFolderId, device_files::kTypeId,
                                device_files::kFilesId};
    const QList<int> saveIds = {2, device_files::kNameId, device_files::kFolderId,
                                device_files::kTypeId, device_files::kLocationId};
    QString name = QStringLiteral("export");
    // Each row pairs a template id with the control ids expected and a function that opens the
    // dialog and blocks until it closes. The dialog objects are made inside the functions, so each
    // is built only when its row runs.
    const struct {
        int id;
        QList<int> controls;
        std::function<void()> open;
    } cases[] = {
        {233, TemplateControlIds(233),
         [] {
             QuickBooksTransactionDlg dlg(nullptr);
             dlg.DoModal();
         }},
        {275, TemplateControlIds(275), [] { RunPostExportDialog(); }},
        {121, TemplateControlIds(121),
         [] {
             TimeRecordFilter filter;
             ShowTimeSearchDlg(nullptr, filter);
         }},
        {125, TemplateControlIds(125),
         [] {
             ExpenseRecordFilter filter;
             ShowExpenseSearchDlg(nullptr, filter);
         }},
        {126, TemplateControlIds(126), [] { RunImportFormatDialog(nullptr); }},
        {device_files::kOpenDialogId, openIds, [&name] { PromptOpenFileName(nullptr, name); }},
        {105, TemplateControlIds(105), [] { DoMainWndAbout(nullptr); }},
        {216, TemplateControlIds(216),
         [&name] {
             TextInputDlg dlg(nullptr, name, &name);
             dlg.DoModal();
         }},
        {261, TemplateControlIds(261),
         [] {
             TermEditDlg dlg(nullptr);
             dlg.DoModal();
         }},
        {267, TemplateControlIds(267),
         [&config] {
             AutoSaveOptionsDlg dlg(nullptr, *config, nullptr);
             dlg.DoModal();
         }},
        {128, TemplateControlIds(128),
         [&config] {
             ColumnOptionsDlg dlg(nullptr, *config->GetColSet(), ColumnChooser::kListTime);
             dlg.DoModal();
         }},
        {269, TemplateControlIds(269),
         [] {
             PulldownPickerDlg dlg(nullptr, PulldownPickerDlg::PulldownMode);
             // The list has to be chosen before the picker opens, since it fills itself from that
             // list.
             dlg.SetListId(16);
             dlg.DoModal();
         }},
        {277, TemplateControlIds(277),
         [this] {
             CPulldownDepDlg dlg(nullptr, *m_app.GetPulldownCache(), pulldown_deps::kTimeMode);
             dlg.exec();
         }},
        {device_files::kSaveDialogId, saveIds,
         [&name] { PromptSaveFileName(nullptr, name, QStringLiteral("Comma Delimited"), "csv"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Set by the hook. An opener that brought up no dialog would skip the checks inside the
        // hook without a failure, and this flag is what reports it.
        bool shown = false;
        {
            // Lives in a block of its own, so that the hook of one row is gone before the next row
            // sets another.
            const testsupport::NextModalDialog next([&](QDialog* dialog) {
                shown = true;
                EXPECT_EQ(dialog->size(), QSize(kDeviceClientArea.width(),
                                                kDeviceTitleHeight + kDeviceClientArea.height()));
                // The client widget is found by its object name. If there is none, null is passed
                // on and ExpectForm reports it.
                ExpectForm(dialog, dialog->findChild<QWidget*>(QStringLiteral("client")), c.id,
                           c.controls);
                // Without this the opener would not return, as it waits for the dialog to close.
                // Rejecting is enough here: what "ok" does is tested form by form further down.
                testsupport::Reject(dialog);
            });
            c.open();
        }
        EXPECT_TRUE(shown);
    }
    // The temporary folder is deleted at the end of the test, so the setting must not go on naming
    // it.
    SetDocumentsFolder({});

    // The report options: the plain sheet's pages, each its own template.
    RecordingMessageService messages;
    ReportDefinition definition;
    definition.ReportType = ReportDefinition::kSummary;
    // In the order of the sheet's tabs: the position in this list is the page's index and the
    // value its template id, so 285 is page 1 and 276 is page 4.
    const QList<int> pages = {270, 285, 271, 272, 276};
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i]);
        // A sheet of its own for each page, which it opens on.
        const std::unique_ptr<PropertySheet> sheet =
            BuildReportOptionsSheet(nullptr, definition, 0, true);
        // Fatal because the loop's index is used as a page index; with another number of pages,
        // ids and pages would no longer correspond.
        ASSERT_EQ(sheet->PageCount(), pages.size());
        // The sheet fills the screen, "ok" in its title strip.
        EXPECT_EQ(sheet->size(), QSize(kDeviceClientArea.width(),
                                       kDeviceTitleHeight + kDeviceClientArea.height()));
        EXPECT_NE(sheet->OkButton(), nullptr);
        ASSERT_TRUE(sheet->SetActivePage(i));
        const PropertyPage* page = sheet->Page(i);
        ASSERT_NE(page, nullptr);
        EXPECT_LE(page->width(), kDeviceClientArea.width());
        EXPECT_LE(page->height(), kDeviceClientArea.height());
        // A page has no title strip of its own, so it serves both as the form carrying the id and
        // as the client area its controls are measured in.
        ExpectForm(page, page, pages[i], TemplateControlIds(pages[i]));
    }

    // The Options sheet's two pages and the pulldown content sheet's first.
    const struct {
        int id;
        int index;
        // Returns the base type so that one table can hold both kinds of sheet. The caller owns
        // the sheet, which is destroyed at the end of its turn in the loop.
        std::function<std::unique_ptr<PropertySheet>()> open;
    } sheets[] = {
        {129, 0, [&config] { return CreateOptionsSheet(nullptr, *config); }},
        {224, 1, [&config] { return CreateOptionsSheet(nullptr, *config); }},
        {266, 0, [] { return std::make_unique<CPulldownContentSheet>(nullptr); }},
    };
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.id);
        const std::unique_ptr<PropertySheet> sheet = s.open();
        EXPECT_EQ(sheet->size(), QSize(kDeviceClientArea.width(),
                                       kDeviceTitleHeight + kDeviceClientArea.height()));
        ASSERT_TRUE(sheet->SetActivePage(s.index));
        ExpectForm(sheet->Page(s.index), sheet->Page(s.index), s.id, TemplateControlIds(s.id));
    }
}

// ---- post-export processing -------------------------------------------------------------------

TEST_F(HandheldForms, PostExportOffersThreeActionsAndOkCarriesOutTheChoice)
{
    MemoryProfile profile;
    const QString section = QStringLiteral("PostExport");
    const QString entry = QStringLiteral("Action");
    // `stored` is the setting before the dialog opens and `storedAfter` the setting once it has
    // closed. The radio buttons 1016, 1018 and 1019 stand for the results 1, 2 and 3, so pressing
    // 1019 and "ok" gives 3 both as the action and in the profile.
    const struct {
        int stored;
        int pressed; ///< 0: none
        bool ok;
        int carriedOut;
        int storedAfter;
    } cases[] = {
        {4, 0, true, 1, 1},     // a move, which the handheld lacks, opens as "do nothing"
        {2, 1019, true, 3, 3},  // marking chosen and taken with "ok"
        {3, 1018, false, 1, 3}, // closed without "ok": nothing done, nothing remembered
        {7, 1018, true, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        profile.WriteProfileInt(section, entry, c.stored);
        // Collects the checked buttons into a list rather than one value, so that the comparison
        // below fails on none checked as well as on two.
        QList<int> checked;
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
                EXPECT_TRUE(radio->isVisible());
                if (radio->isChecked())
                    checked << radio->property(kCtlIdProperty).toInt();
            }
            if (c.pressed != 0)
                FindCtl<QRadioButton>(dialog, c.pressed)->click();
            if (c.ok)
                PressOk(dialog);
            else
                testsupport::Reject(dialog);
        });
        EXPECT_EQ(RunPostExportDialog(), c.carriedOut);
        // The button expected when the dialog opens: 1018 for a stored 2, 1019 for a stored 3, and
        // 1016 for other values, here 4 and 7. It is recorded before the row's own button is
        // pressed.
        EXPECT_EQ(checked, QList<int>{c.stored == 2 ? 1018 : c.stored == 3 ? 1019 : 1016});
        // The default of -1 is not a value the table expects, so a setting that was lost shows up
        // as a difference.
        EXPECT_EQ(profile.GetProfileInt(section, entry, -1), c.storedAfter);
    }
}

// ---- CSV format options ---------------------------------------------------------------------

TEST_F(HandheldForms, FormatOptionsCheckTheFormatWhenOkIsPressed)
{
    ScratchConfig config;
    RecordingMessageService messages;
    // A semicolon taken with "ok".
    {
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            EXPECT_TRUE(
                FindCtl<QCheckBox>(dialog, CsvFormatPresenter::kAddImportedId)->isChecked());
            auto* fields = FindCtl<QComboBox>(dialog, CsvFormatPresenter::kFieldDelimiterId);
            fields->lineEdit()->clear();
            // Two semicolons are typed, but the setting read back afterwards is a single one: a
            // delimiter is one character long.
            QTest::keyClicks(fields->lineEdit(), ";;");
            EXPECT_TRUE(
                FindCtl<QLabel>(dialog, CsvFormatPresenter::kSampleId)->text().contains(u';'));
            PressOk(dialog);
        });
        // 1 is the result of a dialog closed with "ok". The settings are read only after this call
        // has returned.
        EXPECT_EQ(RunImportFormatDialog(nullptr), 1);
    }
    EXPECT_EQ(GetCsvFormatSettings().FieldDelimiter, QStringLiteral(";"));
    // Neither a qualifier nor a delimiter: refused with its reason, the dialog cancelled.
    {
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            for (const int id :
                 {CsvFormatPresenter::kQualifierId, CsvFormatPresenter::kFieldDelimiterId}) {
                // Both boxes end up empty through key presses, one character typed and taken away
                // again, as a user would leave them. With neither a qualifier nor a delimiter the
                // fields could not be told apart.
                QLineEdit* box = FindCtl<QComboBox>(dialog, id)->lineEdit();
                box->clear();
                QTest::keyClicks(box, "x");
                QTest::keyClick(box, Qt::Key_Backspace);
            }
            PressOk(dialog);
        });
        // The result is 2, that of a cancel, although "ok" was pressed: a refused format ends the
        // dialog and does not leave it open for another try.
        EXPECT_EQ(RunExportFormatDialog(nullptr, nullptr), 2);
    }
    // Counted over both dialogs, so the accepted format must have passed without a message and the
    // refused one must have given exactly one.
    EXPECT_EQ(messages.Requests().size(), 1);
}

// ---- the device's file dialogs ----------------------------------------------------------------

/// A documents folder with files at its top and in two folders, made the documents folder.
class DeviceFiles : public HandheldForms {
protected:
    // mkpath also makes the folders in between, so "work/deeper" creates "work" as well. The files
    // are empty; only their names and places matter. They mix letter case, extensions and depth so
    // that matching, sorting and the limit of one level can be told apart.
    void SetUp() override
    {
        HandheldForms::SetUp();
        ASSERT_TRUE(m_root.isValid());
        const QDir root(m_root.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("work/deeper")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("Archive")));
        for (const char* file : {"b.csv", "A.CSV", "notes.txt", "work/a.csv", "work/deeper/z.csv",
                                 "Archive/c.csv", "work/old.hlm"}) {
            QFile out(root.filePath(QString::fromUtf8(file)));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file;
        }
        SetDocumentsFolder(m_root.path());
    }
    // Runs before m_root is destroyed, so the documents folder stops naming the temporary folder
    // before that folder is deleted.
    void TearDown() override { SetDocumentsFolder({}); }

    QTemporaryDir m_root;
};

TEST_F(DeviceFiles, ListFilesOneFolderDeepAndMakeSavePathsInsideTheDocuments)
{
    using namespace device_files;
    EXPECT_EQ(FilterPatterns(QStringLiteral("Comma Delimited (*.csv)")), QStringList{"*.csv"});
    EXPECT_EQ(FilterPatterns(QStringLiteral("Both (*.csv *.txt)")),
              (QStringList{"*.csv", "*.txt"}));
    // A type with no patterns in parentheses matches every file.
    EXPECT_EQ(FilterPatterns(QStringLiteral("Anything")), QStringList{"*"});
    EXPECT_EQ(Subfolders(m_root.path()), (QStringList{"Archive", "work"}));
    // Every folder one level deep, the deeper one left out, sorted by name; patterns match
    // without regard to case as the device's file system does.
    EXPECT_EQ(MatchingFiles(m_root.path(), {}, {"*.csv"}),
              (QStringList{"A.CSV", "work/a.csv", "b.csv", "Archive/c.csv"}));
    // With a folder named, only the files directly in it are listed: "work/deeper/z.csv" stays out
    // even with the pattern "*".
    EXPECT_EQ(MatchingFiles(m_root.path(), "work", {"*"}),
              (QStringList{"work/a.csv", "work/old.hlm"}));
    // A folder that leads out of the documents gives an empty list and not its parent's files.
    EXPECT_TRUE(MatchingFiles(m_root.path(), "..", {"*"}).isEmpty());

    const QDir root(m_root.path());
    const struct {
        const char* folder;
        const char* name;
        // No value means the name is refused. Accepted names are trimmed and get the default
        // extension only when they have none: "HLM Time Export" becomes "HLM Time Export.csv",
        // while " report.txt " keeps its ".txt". Blank names, names with either kind of slash and
        // ".." in either place are refused.
        std::optional<QString> path;
    } saves[] = {
        {"", "HLM Time Export", root.filePath("HLM Time Export.csv")},
        {"work", " report.txt ", root.filePath("work/report.txt")},
        {"", "", std::nullopt},
        {"", "   ", std::nullopt},
        {"", "../escape", std::nullopt},
        {"", "a\\b", std::nullopt},
        {"..", "x", std::nullopt},
        {"", "..", std::nullopt},
    };
    for (const auto& c : saves)
        EXPECT_EQ(SavePath(m_root.path(), c.folder, c.name, "csv"), c.path) << c.name;
}

TEST_F(DeviceFiles, TheOpenDialogFiltersByFolderAndTypeAndATapOpens)
{
    QString name;
    QStringList listed;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        auto* files = FindCtl<QTreeWidget>(dialog, device_files::kFilesId);
        auto* folders = FindCtl<QComboBox>(dialog, device_files::kFolderId);
        auto* types = FindCtl<QComboBox>(dialog, device_files::kTypeId);
        // The filter string passed to PromptOpenFileName below holds pairs of a label and a
        // pattern separated by "$" and closed by "$$", so its four parts make two types.
        EXPECT_EQ(types->count(), 2);
        // "ok" with no file chosen leaves the dialog open.
        files->setCurrentItem(nullptr);
        PressOk(dialog);
        EXPECT_TRUE(dialog->isVisible());
        folders->setCurrentIndex(folders->findText("work"));
        // Read while the first type, "*.csv", is still chosen, so of the two files in "work" only
        // "work/a.csv" may appear.
        for (int i = 0; i < files->topLevelItemCount(); ++i)
            listed << files->topLevelItem(i)->text(0);
        // Switching to "*.*" lists the folder again, now with "work/a.csv" at row 0 and
        // "work/old.hlm" at row 1. The items have to be fetched after the switch, and row 1 is the
        // one opened.
        types->setCurrentIndex(1);
        files->setCurrentItem(files->topLevelItem(1));
        // The signal is emitted directly in place of a tap. It closes the dialog with this file as
        // the choice, so the hook needs neither "ok" nor a reject.
        emit files->itemActivated(files->topLevelItem(1), 0);
    });
    const qsizetype length = PromptOpenFileName(
        nullptr, name, QStringLiteral("Comma Delimited (*.csv)$*.csv$All (*.*)$*.*$$"));
    // The return value is the length of the chosen path, and `name` receives the full path, not
    // the one relative to the documents that the list shows.
    EXPECT_EQ(length, name.size());
    EXPECT_EQ(listed, QStringList{"work/a.csv"});
    EXPECT_EQ(name, QDir(m_root.path()).filePath("work/old.hlm"));
}

TEST_F(DeviceFiles, TheSaveDialogProposesTheNameInItsFolderAndAddsTheExtension)
{
    const QDir root(m_root.path());
    const struct {
        const char* what;
        QString proposed;
        const char* typed; ///< null: keep the proposal
        const char* folder;
        QString chosen;
    } cases[] = {
        {"proposal kept", root.filePath("HLM Time Export"), nullptr, nullptr,
         root.filePath("HLM Time Export.csv")},
        {"proposal in a folder", root.filePath("work/x.csv"), nullptr, nullptr,
         root.filePath("work/x.csv")},
        {"typed into another folder", root.filePath("y"), "mine", "Archive",
         root.filePath("Archive/mine.csv")},
        {"proposal outside the documents", QStringLiteral("/etc/z"), nullptr, nullptr,
         root.filePath("z.csv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Passed both ways: the proposal goes in and the chosen path comes out, so each row starts
        // from a fresh copy.
        QString name = c.proposed;
        QString shownName;
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            auto* edit = FindCtl<QLineEdit>(dialog, device_files::kNameId);
            shownName = edit->text();
            if (c.typed) {
                edit->setText(QString::fromUtf8(c.typed));
            }
            if (c.folder) {
                auto* folders = FindCtl<QComboBox>(dialog, device_files::kFolderId);
                folders->setCurrentIndex(folders->findText(QString::fromUtf8(c.folder)));
            }
            PressOk(dialog);
        });
        // A length above 0 means a file was chosen; a cancelled dialog returns 0, as the last part
        // of this test checks.
        EXPECT_GT(PromptSaveFileName(nullptr, name, QStringLiteral("Comma Delimited"), "csv"), 0);
        EXPECT_EQ(name, c.chosen);
        // The name field shows the file's name alone. The folder of the proposal belongs in the
        // folder combo.
        EXPECT_FALSE(shownName.contains(u'/'));
    }
    // A blank name is not taken: "ok" leaves the dialog open, and cancel ends it.
    QString name = root.filePath("w");
    bool stayed = false;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        FindCtl<QLineEdit>(dialog, device_files::kNameId)->clear();
        PressOk(dialog);
        // Has to be read between the two clicks: the cancel that follows closes the dialog, after
        // which staying open could no longer be told from closing.
        stayed = dialog->isVisible();
        FindCtl<QPushButton>(dialog, 2)->click();
    });
    EXPECT_EQ(PromptSaveFileName(nullptr, name, QStringLiteral("Comma Delimited"), "csv"), 0);
    EXPECT_TRUE(stayed);
}

// ---- search dialogs ---------------------------------------------------------------------------

/// The search dialogs' rules address the shared controls by the desktop's ids; the handheld's
/// form carries its own.
class HandheldSearch : public HandheldForms {
protected:
    void SetUp() override
    {
        HandheldForms::SetUp();
        m_app.AddItem(16, QStringLiteral("ACME"));
        m_app.AddItem(16, QStringLiteral("Globex"));
    }

    // Takes the desktop's id and looks up the handheld control it maps to, so the tests use the
    // same names as the dialogs' rules. A control not found is reported under its desktop id, but
    // null is still returned.
    template <typename T = QWidget>
    static T* Ctl(QDialog& dialog, int desktopId)
    {
        T* control = FindCtl<T>(&dialog, SearchDialog::HandheldCtlId(desktopId));
        EXPECT_NE(control, nullptr) << desktopId;
        return control;
    }
    static void Choose(QDialog& dialog, int desktopId, int index)
    {
        auto* combo = Ctl<QComboBox>(dialog, desktopId);
        // Qt sends activated() only for a choice made by the user, not for setCurrentIndex. It is
        // therefore emitted by hand, so that the dialog's handling of a changed choice runs.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    ScratchConfig m_config;
    RecordingMessageService m_messages;
};

TEST_F(HandheldSearch, TheTimeSearchRunsOnTheHandheldsIdsAndKeepsItsLastSearch)
{
    using namespace search_dialog;
    // Project and period have ids of their own on the handheld, while the client's id is the same
    // on both, so the mapping must pass on unchanged an id it has no other number for.
    EXPECT_EQ(SearchDialog::HandheldCtlId(kProject), 1057);
    EXPECT_EQ(SearchDialog::HandheldCtlId(kPeriod), 1006);
    EXPECT_EQ(SearchDialog::HandheldCtlId(kClient), kClient);
    TimeRecordFilter filter;
    {
        // Run without DoModal: the dialog is shown, "ok" is pressed and result() is read
        // afterwards, so no hook is needed. The block destroys this dialog before the next one is
        // opened.
        TimeSearchDialog dialog(nullptr, filter);
        EXPECT_EQ(dialog.property(kCtlIdProperty).toInt(), 121);
        EXPECT_EQ(Ctl<QComboBox>(dialog, kClient)->currentText(), QStringLiteral("... any"));
        EXPECT_EQ(Ctl<QComboBox>(dialog, kPeriod)->count(), 5);
        // By date off: the period and the dates are off.
        for (const int id : {kPeriod, kFrom, kTo})
            EXPECT_FALSE(Ctl(dialog, id)->isEnabled()) << id;
        Ctl<QComboBox>(dialog, kClient)->setEditText(QStringLiteral("ACME"));
        Ctl<QComboBox>(dialog, kProject)->setEditText(QStringLiteral("Web"));
        // Ticking "by date" enables the period and, with the period first shown, the start date.
        // Choosing period 2 then disables the start date again, since a week sets its own range.
        Ctl<QAbstractButton>(dialog, kByDate)->click();
        EXPECT_TRUE(Ctl(dialog, kPeriod)->isEnabled());
        EXPECT_TRUE(Ctl(dialog, kFrom)->isEnabled());
        Choose(dialog, kPeriod, 2);
        EXPECT_FALSE(Ctl(dialog, kFrom)->isEnabled());
        Ctl<QAbstractButton>(dialog, kMatchCase)->click();
        dialog.show();
        PressOk(&dialog);
        EXPECT_EQ(dialog.result(), 1);
    }
    // "ok" has to write the controls into the filter passed by reference: typed texts as they
    // stand, period index 2 as kWeek, and the one box clicked as 1 while the exact match stays 0.
    EXPECT_EQ(filter.m_strClient, QStringLiteral("ACME"));
    EXPECT_EQ(filter.m_strProject, QStringLiteral("Web"));
    EXPECT_EQ(filter.m_nPeriodKind, RecordQuery::kWeek);
    EXPECT_EQ(filter.m_bMatchCase, 1);
    EXPECT_EQ(filter.m_bMatchExact, 0);

    // The next opening shows the last search; reset clears it, cancel keeps the filter.
    TimeRecordFilter other;
    TimeSearchDialog again(nullptr, other);
    EXPECT_EQ(Ctl<QComboBox>(again, kSavedSearches)->currentText(), QStringLiteral("... last"));
    EXPECT_EQ(Ctl<QComboBox>(again, kProject)->currentText(), QStringLiteral("Web"));
    EXPECT_EQ(Ctl<QCheckBox>(again, kMatchCase)->checkState(), Qt::Checked);
    EXPECT_EQ(Ctl<QComboBox>(again, kPeriod)->currentIndex(), 2);
    // Reset changes the controls alone. After it the project is back to "... any", the text that
    // stands for no restriction, and "by date" is off.
    Ctl<QAbstractButton>(again, kReset)->click();
    EXPECT_EQ(Ctl<QComboBox>(again, kProject)->currentText(), QStringLiteral("... any"));
    EXPECT_EQ(Ctl<QCheckBox>(again, kByDate)->checkState(), Qt::Unchecked);
    again.show();
    FindCtl<QPushButton>(&again, 2)->click();
    EXPECT_EQ(again.result(), 2);
    // Still the value a new filter starts with, so neither opening on the last search nor the
    // reset wrote into it before the cancel.
    EXPECT_EQ(other.m_strClient, QStringLiteral("... any"));
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(HandheldSearch, TheExpenseSearchsBoxesFollowTheirFirstBoxAndReachTheFilter)
{
    using namespace expense_search_dialog;
    ExpenseRecordFilter filter;
    ExpenseSearchDialog dialog(nullptr, filter);
    EXPECT_EQ(dialog.property(kCtlIdProperty).toInt(), 125);
    // The boxes have three states, and the half-checked one means that the property does not
    // matter to the search. They all open that way, so an untouched dialog filters on none of
    // them.
    for (const int id : {kDistance, kBillable, kBilled, kReimbursable, kReimbursed, kReceipt})
        EXPECT_EQ(Ctl<QCheckBox>(dialog, id)->checkState(), Qt::PartiallyChecked) << id;
    // "Billed" can be asked only once "billable" is checked, so it stays off while the first box
    // is undecided.
    EXPECT_FALSE(Ctl(dialog, kBilled)->isEnabled());
    auto* billable = Ctl<QCheckBox>(dialog, kBillable);
    billable->click(); // indeterminate -> checked
    EXPECT_TRUE(Ctl(dialog, kBilled)->isEnabled());
    // Works because the box has just been enabled, as a click on a disabled one has no effect. It
    // goes from half-checked to checked, which the filter must receive as kFilterFlagSet.
    Ctl<QCheckBox>(dialog, kBilled)->click();
    Ctl<QComboBox>(dialog, search_dialog::kClient)->setEditText(QStringLiteral("Globex"));
    dialog.show();
    PressOk(&dialog);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(filter.m_strClient, QStringLiteral("Globex"));
    EXPECT_EQ(filter.m_nBillable, kFilterFlagSet);
    EXPECT_EQ(filter.m_nBilled, kFilterFlagSet);
    // Not clicked, so the half-checked state has to arrive as kFilterFlagAny and not as "not set".
    EXPECT_EQ(filter.m_nReimbursed, kFilterFlagAny);
}

// ---- options -----------------------------------------------------------------------------------

/// A check box of a handheld options form and the item it must show and store, written out here
/// so that a swapped row in the program's tables shows.
struct DeviceBinding {
    int control;
    // A pointer to a bool member of the configuration, so one loop can set and read whichever item
    // the row names.
    bool CHLMAppCfg::*item;
};

TEST_F(HandheldForms, OptionPagesBindTheirOwnControlsAndLeaveTheDesktopsItemsAlone)
{
    const struct {
        int page;
        QList<DeviceBinding> checks;
    } pages[] = {
        {0,
         {{1041, &CHLMAppCfg::m_bConfirmDuplicate},
          {1042, &CHLMAppCfg::m_bConfirmDelete},
          {1043, &CHLMAppCfg::m_bConfirmMark},
          {1045, &CHLMAppCfg::m_bConfirmAddPulldownItem},
          {1046, &CHLMAppCfg::m_bConfirmDeletePulldownItem}}},
        {1,
         {{2028, &CHLMAppCfg::m_bPrefillStartOdometer},
          {2036, &CHLMAppCfg::m_bDurationMovesEnd},
          {2037, &CHLMAppCfg::m_bStopPreviousTimer},
          {2038, &CHLMAppCfg::m_bRefreshAfterSync}}},
    };
    for (const auto& page : pages) {
        // Runs once for each box with a fresh configuration, so a box wired to another's item
        // fails in its own turn and is named by the trace.
        for (const DeviceBinding& row : page.checks) {
            SCOPED_TRACE(row.control);
            ScratchConfig config;
            for (const DeviceBinding& other : page.checks)
                (*config).*other.item = &other == &row;
            // Items the handheld's pages do not show: OK must not touch them.
            config->m_bMinimizeToTray = true;
            config->m_bQBTwoDigitYear = true;
            config->m_bQBDateMDY = true;
            config->m_strUserName = QStringLiteral("pat");
            const std::unique_ptr<PropertySheet> sheet = CreateOptionsSheet(nullptr, *config);
            ASSERT_TRUE(sheet->SetActivePage(page.page));
            PropertyPage* form = sheet->Page(page.page);
            for (const DeviceBinding& other : page.checks)
                EXPECT_EQ(FindCtl<QCheckBox>(form, other.control)->isChecked(), &other == &row)
                    << other.control;
            FindCtl<QCheckBox>(form, row.control)->click();
            // The row after the current one, going round to the first at the end: on the second
            // page the last row has index 3, and (3 + 1) % 4 is 0. Turning the current box off and
            // this one on tests storing in both directions.
            const DeviceBinding& next =
                page.checks[(&row - page.checks.data() + 1) % page.checks.size()];
            FindCtl<QCheckBox>(form, next.control)->click();
            // Up to here the clicks have changed the form; after this the configuration must hold
            // true for `next` and false for the page's other items.
            ASSERT_TRUE(sheet->PressOk());
            for (const DeviceBinding& other : page.checks)
                EXPECT_EQ((*config).*other.item, &other == &next) << other.control;
            EXPECT_TRUE(config->m_bMinimizeToTray);
            EXPECT_TRUE(config->m_bQBTwoDigitYear);
            EXPECT_TRUE(config->m_bQBDateMDY);
            EXPECT_EQ(config->m_strUserName, QStringLiteral("pat"));
        }
    }
}

TEST_F(HandheldForms, OptionCombosWeekStartTimeSpanAndRoundingUseTheHandheldsIds)
{
    ScratchConfig config;
    config->m_nFirstDayOfWeek = 1;
    config->m_nTimeDisplayFormat = 0;
    config->m_nStartRoundMode = 0;
    // The duration starts with rounding on and 15 minutes and the start time with mode 0, so the
    // first checks see both an edit filled from the configuration and one that is disabled.
    config->m_nDurationRoundMode = 32;
    config->m_nDurationRoundMinutes = 15;
    const std::unique_ptr<PropertySheet> sheet = CreateOptionsSheet(nullptr, *config);
    ASSERT_TRUE(sheet->SetActivePage(0));
    PropertyPage* basic = sheet->Page(0);
    auto* week = FindCtl<QComboBox>(basic, 1024);
    EXPECT_EQ(week->count(), 7);
    EXPECT_EQ(week->currentText(), QStringLiteral("Mon"));
    // Changes the combo alone; the new first day is compared with the configuration after PressOk
    // at the end of the test.
    week->setCurrentIndex(3);

    // Each rounding combo with its minutes edit: start 1004/1007, end 1005/2016, duration
    // 1006/2017.
    const struct {
        int combo;
        int edit;
        int CHLMAppCfg::*mode;
        int CHLMAppCfg::*minutes;
    } rounding[] = {
        {1004, 1007, &CHLMAppCfg::m_nStartRoundMode, &CHLMAppCfg::m_nStartRoundMinutes},
        {1005, 2016, &CHLMAppCfg::m_nEndRoundMode, &CHLMAppCfg::m_nEndRoundMinutes},
        {1006, 2017, &CHLMAppCfg::m_nDurationRoundMode, &CHLMAppCfg::m_nDurationRoundMinutes},
    };
    EXPECT_FALSE(FindCtl<QLineEdit>(basic, 1007)->isEnabled());
    EXPECT_EQ(FindCtl<QLineEdit>(basic, 2017)->text(), QStringLiteral("15"));
    for (const auto& r : rounding) {
        SCOPED_TRACE(r.combo);
        auto* combo = FindCtl<QComboBox>(basic, r.combo);
        auto* edit = FindCtl<QLineEdit>(basic, r.edit);
        combo->setCurrentIndex(1);
        // The first activation, with the combo on entry 1, turns rounding on and enables the
        // minutes edit. The second, after 45 has been set, makes the page read the edit, and 45 is
        // cut to the upper limit of 30.
        emit combo->activated(1);
        EXPECT_TRUE(edit->isEnabled());
        edit->setText(QStringLiteral("45"));
        emit combo->activated(1);
        // Stored at once, clamped, and shown clamped.
        EXPECT_EQ((*config).*r.mode, 16);
        EXPECT_EQ((*config).*r.minutes, 30);
        EXPECT_EQ(edit->text(), QStringLiteral("30"));
    }
    auto* duration = FindCtl<QComboBox>(basic, 1006);
    duration->setCurrentIndex(0);
    // Going back to entry 0 turns rounding off: the edit is disabled and emptied, and the stored
    // mode and minutes must both end as 0, replacing the 16 and 30 from the loop.
    emit duration->activated(0);
    EXPECT_FALSE(FindCtl<QLineEdit>(basic, 2017)->isEnabled());
    EXPECT_TRUE(FindCtl<QLineEdit>(basic, 2017)->text().isEmpty());

    // The week start was changed on page 0 and must survive the move to page 1, since one PressOk
    // stores both pages.
    ASSERT_TRUE(sheet->SetActivePage(1));
    auto* span = FindCtl<QComboBox>(sheet->Page(1), 1009);
    EXPECT_EQ(span->count(), 2);
    EXPECT_EQ(span->currentText(), QStringLiteral("Decimal"));
    span->setCurrentIndex(1);
    ASSERT_TRUE(sheet->PressOk());
    EXPECT_EQ(config->m_nFirstDayOfWeek, 3);
    EXPECT_EQ(config->m_nTimeDisplayFormat, 1);
    EXPECT_EQ(config->m_nDurationRoundMode, 0);
    EXPECT_EQ(config->m_nDurationRoundMinutes, 0);
    EXPECT_EQ(config->m_nStartRoundMode, 16);
}

TEST_F(HandheldForms, AutoSaveLabelsItsBoxesWithTermsAndStoresOnlyOnOk)
{
    ScratchConfig config;
    config->m_bMetric = true;
    config->m_bAutoAddTimeClient = false;
    config->m_bAutoAddDistance = false;
    m_app.Terms().SetAssigned(99, QStringLiteral("Customer"));
    // The cancelled run comes first. It must leave both items false, which gives the second run
    // the same starting point, so two clicks and "ok" then have to make both true.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        AutoSaveOptionsDlg dialog(nullptr, *config, &m_app.Terms());
        EXPECT_EQ(FindCtl<QCheckBox>(&dialog, 1041)->text(), QStringLiteral("Customer"));
        // The distance box takes its label from the metric setting, so with m_bMetric on it reads
        // "Km"; the client box takes the assigned term "Customer".
        EXPECT_EQ(FindCtl<QCheckBox>(&dialog, 1054)->text(), QStringLiteral("Km"));
        const testsupport::NextModalDialog next([ok](QDialog* shown) {
            FindCtl<QCheckBox>(shown, 1041)->click();
            FindCtl<QCheckBox>(shown, 1054)->click();
            if (ok)
                PressOk(shown);
            else
                FindCtl<QPushButton>(shown, 2)->click();
        });
        EXPECT_EQ(dialog.DoModal(), ok ? 1 : 2);
        EXPECT_EQ(config->m_bAutoAddTimeClient, ok);
        EXPECT_EQ(config->m_bAutoAddDistance, ok);
    }
}

TEST_F(HandheldForms, ColumnOptionsMoveColumnsWithTheTemplatesButtons)
{
    ScratchConfig config;
    RecordingMessageService messages;
    CColSet& columns = *config->GetColSet();
    ColumnOptionsDlg dialog(nullptr, columns, ColumnChooser::kListTime);
    auto* shown = FindCtl<QListWidget>(&dialog, 1048);
    auto* hidden = FindCtl<QListWidget>(&dialog, 1006);
    const int shownBefore = shown->count();
    // Two columns at least are needed: one is taken out while others remain, and row shownBefore -
    // 2 is used further down.
    ASSERT_GT(shownBefore, 1);
    const QString first = shown->item(0)->text();
    // No selection: the right section's message, nothing moves.
    shown->setCurrentRow(-1);
    // Button 1004 takes the selected column out of the shown list. Without a selection it must
    // give exactly one message and leave the list's length alone.
    FindCtl<QPushButton>(&dialog, 1004)->click();
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(shown->count(), shownBefore);
    shown->setCurrentRow(0);
    FindCtl<QPushButton>(&dialog, 1004)->click();
    EXPECT_EQ(shown->count(), shownBefore - 1);
    ASSERT_FALSE(hidden->findItems(first, Qt::MatchExactly).isEmpty());
    // The column is looked up by its text, because its row in the hidden list is not known. Button
    // 1046 then puts it back among the shown ones.
    hidden->setCurrentItem(hidden->findItems(first, Qt::MatchExactly).first());
    FindCtl<QPushButton>(&dialog, 1046)->click();
    EXPECT_EQ(shown->count(), shownBefore);
    // Gives -1 for a text that is not in the list, so a column lost in a move fails the
    // comparison.
    const auto rowOf = [shown](const QString& text) {
        const QList<QListWidgetItem*> found = shown->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? -1 : shown->row(found.first());
    };
    // Down and up move the selected column and keep it selected.
    const QString last = shown->item(shownBefore - 1)->text();
    // The last row but one is chosen because it has room to move down once. With 1047 it changes
    // places with the last column, and 1007 undoes that; the selection has to follow the moved
    // column both ways.
    shown->setCurrentRow(shownBefore - 2);
    const QString moved = shown->currentItem()->text();
    FindCtl<QPushButton>(&dialog, 1047)->click();
    EXPECT_EQ(rowOf(moved), shownBefore - 1);
    EXPECT_EQ(rowOf(last), shownBefore - 2);
    EXPECT_EQ(shown->currentRow(), shownBefore - 1);
    FindCtl<QPushButton>(&dialog, 1007)->click();
    EXPECT_EQ(rowOf(moved), shownBefore - 2);
    EXPECT_EQ(shown->currentRow(), shownBefore - 2);
}

// ---- about box ---------------------------------------------------------------------------------

TEST_F(HandheldForms, AboutShowsTheVersionInItsOwnControlAndTheMemoryLines)
{
    bool shown = false;
    const testsupport::NextModalDialog next([&shown](QDialog* dialog) {
        shown = true;
        EXPECT_EQ(FindCtl<QLabel>(dialog, 1008)->text(), QStringLiteral("8.00.0412"));
        // The totals do not change while the box is open; the free parts may.
        const auto lines = AboutMemoryLines(ReadMemoryStatus());
        for (const auto& [control, text] : lines) {
            const QString shownText = FindCtl<QLabel>(dialog, control)->text();
            if (control == 1001 || control == 1004)
                EXPECT_EQ(shownText, text) << control;
            else
                EXPECT_EQ(shownText.section(u':', 0, 0), text.section(u':', 0, 0)) << control;
        }
        PressOk(dialog);
    });
    // DoMainWndAbout waits for the box to close, so the hook above has run by the time it returns.
    EXPECT_EQ(DoMainWndAbout(nullptr), 0);
    EXPECT_TRUE(shown);
}

TEST_F(HandheldForms, AboutShowsEachMemoryLineWholeOnTheDevicesScreen)
{
    // The longest lines there are: terabytes of memory and swap, the whole 128 TiB address
    // space, every total wholly free.
    MemoryStatus largest;
    largest.memoryLoad = 100;
    // The cast to quint64 comes before the shift, as shifting a 32-bit int by 40 or 47 bits is
    // undefined. 3 << 40 is 3 TiB, 1 << 40 is 1 TiB and 1 << 47 is 128 TiB. Free equals total so
    // that both numbers on a line are as long as they get.
    largest.totalPhys = largest.availPhys = quint64(3) << 40;
    largest.totalPageFile = largest.availPageFile = quint64(1) << 40;
    largest.totalVirtual = largest.availVirtual = quint64(1) << 47;
    const QList<std::pair<int, QString>> largestLines = AboutMemoryLines(largest);
    ASSERT_EQ(largestLines.size(), 7);
    bool shown = false;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        shown = true;
        EXPECT_LE(dialog->width(), 240);
        EXPECT_LE(dialog->height(), 320);
        // Checks the box as it stands at the moment of the call: the controls lie within the
        // dialog, do not overlap one another, and the seven labels have room for their text.
        // `what` names the round in the failure messages.
        const auto expectWhole = [dialog](const QString& what) {
            const QWidget* client = FindCtl(dialog, 1000)->parentWidget();
            // Direct children only, so that the geometries compared below share one parent's
            // coordinates; nested widgets would be measured from other corners.
            const QList<QWidget*> controls =
                client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (const QWidget* control : controls) {
                const QRect place(control->mapTo(dialog, QPoint(0, 0)), control->size());
                EXPECT_TRUE(dialog->rect().contains(place)) << what.toStdString();
                for (const QWidget* other : controls) {
                    // A control is not compared with itself, as it would always overlap. The other
                    // pairs are met twice, once from either side, so an overlap is reported twice.
                    EXPECT_TRUE(other == control ||
                                !other->geometry().intersects(control->geometry()))
                        << what.toStdString() << ": " << control->objectName().toStdString()
                        << " overlaps " << other->objectName().toStdString();
                }
            }
            for (const int id : {1000, 1001, 1002, 1003, 1004, 1005, 1006}) {
                const auto* line = FindCtl<QLabel>(dialog, id);
                // Measures the space the wrapped text needs at the label's own width. The height
                // of 10000 is there so as not to limit the result. A word too long to wrap makes
                // the needed width exceed the label's, and one line too many makes the height do
                // so.
                const QRect needed = line->fontMetrics().boundingRect(
                    QRect(0, 0, line->width(), 10000), Qt::TextWordWrap, line->text());
                EXPECT_LE(needed.width(), line->width()) << line->text().toStdString();
                EXPECT_LE(needed.height(), line->height()) << line->text().toStdString();
            }
        };
        expectWhole(QStringLiteral("this machine's memory"));
        // The labels are filled directly with the longest lines, since the machine running the
        // test cannot be expected to have such figures. The second round then measures the same
        // layout with these texts.
        for (const auto& [control, text] : largestLines)
            FindCtl<QLabel>(dialog, control)->setText(text);
        expectWhole(QStringLiteral("the largest figures"));
        PressOk(dialog);
    });
    EXPECT_EQ(DoMainWndAbout(nullptr), 0);
    EXPECT_TRUE(shown);
}

// ---- text input and term edit ------------------------------------------------------------------

TEST_F(HandheldForms, TextInputTakesTheTypedTextOnOkOnlyAndBringsUpTheInputPanel)
{
    QWidget screen;
    // IsInputPanelUp() reports on this panel, which must therefore exist for as long as the
    // dialogs below are opened.
    InputPanel panel(&screen, nullptr);
    const struct {
        const char* title;
        bool ok;
        QString typed;
        QString result;
        QString caption;
    } cases[] = {
        {"", true, QStringLiteral("Globex"), QStringLiteral("Globex"),
         QStringLiteral("Edit Pulldown Value")},
        {"New Client", false, QStringLiteral("Globex"), QStringLiteral("before"),
         QStringLiteral("New Client")},
        {"", true, QString(), QString(), QStringLiteral("Edit Pulldown Value")},
        {"", true, QString(1030, u'x'), QString(1023, u'x'), QStringLiteral("Edit Pulldown Value")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.size());
        // Puts the panel down before each case, so that finding it up inside the hook can only be
        // the work of the edit's focus event.
        HideInputPanel();
        QString result = QStringLiteral("before");
        TextInputDlg dlg(nullptr, QStringLiteral("Acme"), &result);
        dlg.m_strTitle = QString::fromLatin1(c.title);
        const testsupport::NextModalDialog next([&c](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), c.caption);
            auto* edit = FindCtl<QLineEdit>(dialog, TextInputDlg::kEditId);
            EXPECT_EQ(edit->text(), QStringLiteral("Acme"));
            // The event is sent to the edit directly, because real keyboard focus depends on the
            // window being active, which a test run cannot count on.
            QFocusEvent focus(QEvent::FocusIn);
            QApplication::sendEvent(edit, &focus);
            EXPECT_TRUE(IsInputPanelUp());
            edit->setText(c.typed);
            if (c.ok)
                PressOk(dialog);
            else
                FindCtl<QPushButton>(dialog, 2)->click();
        });
        EXPECT_EQ(dlg.DoModal(), c.ok ? TextInputDlg::Ok : TextInputDlg::Cancel);
        EXPECT_EQ(result, c.result);
        // The panel goes down with the dialog.
        EXPECT_FALSE(IsInputPanelUp());
    }

    TermEditDlg term(nullptr);
    term.m_strTermName = QStringLiteral("Client");
    term.m_strDesktopTerm = QStringLiteral("Customer");
    term.m_strDeviceTerm = QStringLiteral("Cust");
    const testsupport::NextModalDialog next([](QDialog* dialog) {
        // The term's name identifies what is being edited and cannot be changed. Of the two other
        // fields only the device's term is altered, so the desktop's must come back as "Customer".
        EXPECT_TRUE(FindCtl<QLineEdit>(dialog, TermEditDlg::kNameId)->isReadOnly());
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, TermEditDlg::kDesktopTermId)->text(),
                  QStringLiteral("Customer"));
        FindCtl<QLineEdit>(dialog, TermEditDlg::kDeviceTermId)->setText(QStringLiteral("Cli"));
        PressOk(dialog);
    });
    EXPECT_EQ(term.DoModal(), TermEditDlg::Ok);
    EXPECT_EQ(term.m_strDesktopTerm, QStringLiteral("Customer"));
    EXPECT_EQ(term.m_strDeviceTerm, QStringLiteral("Cli"));
}

// ---- item picker -------------------------------------------------------------------------------

TEST_F(HandheldForms, ThePickerListsInItsTemplatesListWithoutGridLinesAndOnlyATapPicks)
{
    m_app.AddItem(16, QStringLiteral("Acme"));
    m_app.AddItem(16, QStringLiteral("Globex"));
    // List 16 shows the cached clients, and list 99 shows the fixed answers "yes" and "no". Both
    // start with "... any", so index 1, which is tapped or entered, is the first real entry.
    const struct {
        int list;
        QStringList entries;
        bool tap; ///< else Enter on the second entry
        QString picked;
    } cases[] = {
        {16, {"... any", "Acme", "Globex"}, true, QStringLiteral("Acme")},
        {99, {"... any", "yes", "no"}, true, QStringLiteral("yes")},
        {16, {"... any", "Acme", "Globex"}, false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        PulldownPickerDlg picker(nullptr, PulldownPickerDlg::PulldownMode);
        picker.SetFieldId(99);
        picker.SetListId(c.list);
        const testsupport::NextModalDialog next([&c](QDialog* dialog) {
            auto* list = FindCtl<QTreeWidget>(dialog, 1007);
            ASSERT_NE(list, nullptr);
            QStringList entries;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                entries << list->topLevelItem(i)->text(0);
            EXPECT_EQ(entries, c.entries);
            EXPECT_TRUE(list->styleSheet().isEmpty());
            // Makes the second entry current in both ways of working, so that Enter has an entry
            // it could pick and its having no effect means something.
            list->setCurrentItem(list->topLevelItem(1));
            if (c.tap) {
                // visualItemRect is given in the viewport's coordinates, so the click has to go to
                // the viewport and not to the tree itself.
                const QRect place = list->visualItemRect(list->topLevelItem(1));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
            } else {
                QTest::keyClick(list, Qt::Key_Return);
            }
            // A tap has already closed the dialog. After Enter it is still open and is rejected
            // here, since DoModal would otherwise not return.
            if (dialog->isVisible())
                testsupport::Reject(dialog);
        });
        const int result = picker.DoModal();
        EXPECT_EQ(picker.m_strResult, c.picked);
        // The result is checked for a tap alone; for Enter the empty m_strResult above shows that
        // nothing was picked.
        if (c.tap) {
            EXPECT_EQ(result, PulldownPickerDlg::Ok);
        }
    }
}

// ---- pulldown content --------------------------------------------------------------------------

TEST_F(HandheldForms, PulldownContentPagesTakeTheHandheldsTermsAndSortTheirLists)
{
    ScratchConfig config;
    RecordingMessageService messages;
    config->m_bMetric = false;
    // Two different texts for terms 99 and 109 show which one the first page uses: its title must
    // be "Cust", from 109, and not "Customer".
    m_app.Terms().SetAssigned(99, QStringLiteral("Customer"));
    m_app.Terms().SetAssigned(109, QStringLiteral("Cust"));
    m_app.Terms().SetAssigned(134, QStringLiteral("Paid by"));
    for (const char* client : {"beta", "Zed", "Alpha"})
        m_app.AddItem(16, QString::fromLatin1(client));
    CPulldownContentSheet sheet(nullptr);
    // Fatal because the loop below takes a title from the list for each page, and the list has
    // eleven.
    ASSERT_EQ(sheet.PageCount(), 11);
    const QStringList titles = {QStringLiteral("Cust"),       QStringLiteral("Project"),
                                QStringLiteral("Subproject"), QStringLiteral("Task"),
                                QStringLiteral("Rate"),       QStringLiteral("Expense Description"),
                                QStringLiteral("Miles"),      QStringLiteral("Distance Rate"),
                                QStringLiteral("Paid by"),    QStringLiteral("Currency"),
                                QStringLiteral("Amount")};
    for (int i = 0; i < sheet.PageCount(); ++i)
        EXPECT_EQ(sheet.PageTitle(i), titles.at(i)) << i;
    ASSERT_TRUE(sheet.SetActivePage(0));
    PulldownListPageWidget* page = sheet.ListPage(0);
    auto* values = FindCtl<QListWidget>(page, 1005);
    const auto rows = [values] {
        QStringList texts;
        for (int i = 0; i < values->count(); ++i)
            texts << values->item(i)->text();
        return texts;
    };
    // Sorted without regard to case; by character code "Zed" would come before "beta".
    EXPECT_EQ(rows(), QStringList({"Alpha", "beta", "Zed"}));
    // The rules act on the row shown: Edit on the first row asks about "Alpha", which is last
    // in the cache's order.
    values->setCurrentRow(0);
    QString asked;
    {
        // The dialog asks for a new text and opens with the old one, which tells which value the
        // page passed on. It is cancelled, so the list must be unchanged afterwards.
        const testsupport::NextModalDialog next([&asked](QDialog* dialog) {
            asked = FindCtl<QLineEdit>(dialog, TextInputDlg::kEditId)->text();
            FindCtl<QPushButton>(dialog, 2)->click();
        });
        FindCtl<QPushButton>(page, 1006)->click();
    }
    EXPECT_EQ(asked, QStringLiteral("Alpha"));
    EXPECT_EQ(rows(), QStringList({"Alpha", "beta", "Zed"}));
    EXPECT_TRUE(messages.Requests().isEmpty());
}

// ---- dependencies ------------------------------------------------------------------------------

TEST_F(HandheldForms, DependenciesRunOnTheTemplatesButtonsWithASortedValueList)
{
    RecordingMessageService messages;
    for (const char* client : {"beta", "Zed", "Alpha"})
        m_app.AddItem(16, QString::fromLatin1(client));
    // Used without being run: its controls are worked directly, and no hook or closing step is
    // needed.
    CPulldownDepDlg dialog(nullptr, *m_app.GetPulldownCache(), pulldown_deps::kTimeMode);
    auto* tree = FindCtl<QTreeWidget>(&dialog, 1025);
    auto* values = FindCtl<QTreeWidget>(&dialog, 1026);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(values, nullptr);
    const auto texts = [values] {
        QStringList shown;
        for (int i = 0; i < values->topLevelItemCount(); ++i)
            shown << values->topLevelItem(i)->text(0);
        return shown;
    };
    EXPECT_EQ(texts(), QStringList({"Alpha", "beta", "Zed"}));
    const auto enabled = [&dialog](int id) {
        return FindCtl<QPushButton>(&dialog, id)->isEnabled();
    };
    // The root selected, no value chosen: add all and new only.
    const struct {
        int id;
        bool atRoot;
    } buttons[] = {{1002, false}, {1009, true}, {1027, false}, {1003, false}, {1004, false},
                   {1008, false}, {1005, true}, {1006, false}, {1007, false}};
    for (const auto& b : buttons)
        EXPECT_EQ(enabled(b.id), b.atRoot) << b.id;
    // Choosing "beta" (the second row shown, the first of the editor's) and adding it.
    values->setCurrentItem(values->topLevelItem(1));
    EXPECT_TRUE(enabled(1002));
    EXPECT_TRUE(enabled(1006));
    FindCtl<QPushButton>(&dialog, 1002)->click();
    // Fatal because the child is read next. Adding moves the value: it appears under the root,
    // leaves the list of values still to choose from and marks the dialog as modified.
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("beta"));
    EXPECT_EQ(texts(), QStringList({"Alpha", "Zed"}));
    EXPECT_TRUE(dialog.IsModified());
    EXPECT_TRUE(messages.Requests().isEmpty());
}

} // namespace handheld_forms_test
