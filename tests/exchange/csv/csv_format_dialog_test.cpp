/*
 * Checks the choice of qualifier, field delimiter and record delimiter twice over: on the
 * presenter alone, then through the modal dialog built around it. The presenter writes into the
 * settings object it is given, so the tests look for results there and not in the presenter. A
 * dialog test arms a NextModalDialog handler first, because the Run call that follows returns only
 * when the dialog has closed; the handler works the controls and ends the dialog. The dialogs
 * share the settings behind GetCsvFormatSettings(), which outlive a single dialog. A result of 1
 * stands for OK and 2 for cancel.
 */
#include "core/values/build_variant.h"
#include "exchange/csv/csv_format_dialog.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace csv_format_dialog_test {

using Variant = CsvFormatPresenter::Variant;

TEST(CsvFormatPresenter, StartsFromTheDefaultsAndAcceptsThem)
{
    CsvFormatSettings settings;
    settings.Qualifier = QStringLiteral("'");
    // Construction alone resets the settings: the apostrophe set above is back to a double quote
    // before anything is accepted.
    CsvFormatPresenter import(Variant::Import, settings, true);
    EXPECT_EQ(settings.Qualifier, QStringLiteral("\""));
    EXPECT_EQ(settings.FieldDelimiter, QStringLiteral(","));
    EXPECT_EQ(settings.RecordDelimiter, QStringLiteral("\n"));
    // The first argument ends up in AddImportedValues. An import has no user name flag to fill, so
    // a null pointer must be accepted here; nullopt means there was nothing to refuse.
    EXPECT_EQ(import.Accept(true, true, nullptr), std::nullopt);
    EXPECT_TRUE(settings.AddImportedValues);
    EXPECT_EQ(import.Caption(), QStringLiteral("Import Format Selection"));
    EXPECT_FALSE(import.UserNameEnabled());
    // Each field is qualified and followed by the delimiter, even the last one before the dots.
    // "Bank,Inc." holds a comma itself, so the sample shows what the qualifier is for.
    EXPECT_EQ(import.SampleText(QStringLiteral("03/14/2026")),
              QStringLiteral("\"03/14/2026\",\"Bank,Inc.\", (...) \n\"03/14/2026\",\"Local "
                             "Shop\", (...) \n"));
}

TEST(CsvFormatPresenter, RefusesSettingsThatCannotSeparateFieldsOrRecords)
{
    CsvFormatSettings settings;
    CsvFormatPresenter presenter(Variant::Export, settings, true);
    QString q, d, r = QStringLiteral("{newline}");
    presenter.ReadBoxes(q, d, r);
    EXPECT_EQ(presenter.Accept(false, false, nullptr), ids::IDS_CSV_NEED_QUALIFIER_OR_DELIMITER);
    // A qualifier alone satisfies the first check although the delimiter is still empty, so the
    // next refusal can only come from the cleared record delimiter.
    q = QStringLiteral("\"");
    r.clear();
    presenter.ReadBoxes(q, d, r);
    EXPECT_EQ(presenter.Accept(false, false, nullptr), ids::IDS_CSV_NEED_RECORD_DELIMITER);
}

TEST(CsvFormatPresenter, ReadsKeywordsAndCutsTypedTextToOneCharacter)
{
    // Each row gives the typed text, the character stored, and what the box shows afterwards.
    // Keywords stay readable in the box and must match in case: "{Tab}" is no keyword, so it is
    // cut to "{" like other typed text, just as ";x" becomes ";".
    const std::tuple<QString, QString, QString> cases[] = {{"{tab}", "\t", "{tab}"},
                                                           {"{newline}", "\n", "{newline}"},
                                                           {";x", ";", ";"},
                                                           {"", "", ""},
                                                           {"{Tab}", "{", "{"}};
    for (const auto& [typed, setting, box] : cases) {
        // ReadFormatChar rewrites its argument to the box text, so it gets a copy and the typed
        // text stays whole for the failure message.
        QString text = typed;
        EXPECT_EQ(CsvFormatPresenter::ReadFormatChar(text), setting) << typed.toStdString();
        EXPECT_EQ(text, box);
    }
}

TEST(CsvFormatPresenter, TheUserNameFlagNeedsAConfiguredName)
{
    CsvFormatSettings settings;
    bool flag = true;
    CsvFormatPresenter unnamed(Variant::Export, settings, false);
    EXPECT_EQ(unnamed.Accept(false, true, &flag), std::nullopt);
    // The flag went in as true, so false here shows that Accept writes it even when it turns the
    // request down.
    EXPECT_FALSE(flag);
    CsvFormatPresenter named(Variant::Export, settings, true);
    EXPECT_EQ(named.Accept(false, true, &flag), std::nullopt);
    EXPECT_TRUE(flag);
}

TEST(CsvFormatDialog, TheHandheldHasNoUserNameOptionAndNeverSetsItsFlag)
{
    const testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> handheld(
        BuildVariant::Handheld);
    CsvFormatSettings settings;
    bool flag = true;
    CsvFormatPresenter named(Variant::Export, settings, true);
    EXPECT_FALSE(named.UserNameEnabled());
    EXPECT_EQ(named.Accept(false, true, &flag), std::nullopt);
    EXPECT_FALSE(flag);

    for (const bool import : {false, true}) {
        // Expectations inside the handler count only if it runs; this proves that a dialog really
        // opened.
        bool shown = false;
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            shown = true;
            EXPECT_TRUE(FindCtl<QCheckBox>(dialog, CsvFormatPresenter::kUserNameId)->isHidden());
            EXPECT_TRUE(
                FindCtl<QLabel>(dialog, CsvFormatPresenter::kAddImportedLabelId)->isHidden());
            EXPECT_FALSE(
                FindCtl<QCheckBox>(dialog, CsvFormatPresenter::kAddImportedId)->isHidden());
            FindCtl<QPushButton>(dialog, 1)->click();
        });
        bool userName = true;
        EXPECT_EQ(
            import ? RunImportFormatDialog(nullptr) : RunExportFormatDialog(nullptr, &userName), 1);
        EXPECT_TRUE(shown);
        EXPECT_EQ(GetCsvFormatSettings().RecordDelimiter, QStringLiteral("\n"));
    }
}

TEST(CsvFormatDialog, ChoosingTabAndOkSetsItAndCancelKeepsAChangedDelimiter)
{
    // Starting from cleared shared settings, the tab found later can only have come from this
    // dialog.
    GetCsvFormatSettings().Clear();
    {
        const testsupport::NextModalDialog next([](QDialog* dialog) {
            auto* delimiter = FindCtl<QComboBox>(dialog, CsvFormatPresenter::kFieldDelimiterId);
            ASSERT_NE(delimiter, nullptr);
            EXPECT_FALSE(
                FindCtl<QCheckBox>(dialog, CsvFormatPresenter::kAddImportedId)->isEnabled());
            EXPECT_FALSE(FindCtl<QCheckBox>(dialog, CsvFormatPresenter::kUserNameId)->isEnabled());
            delimiter->setCurrentIndex(0);
            // Qt emits activated() for a user's choice, not for setCurrentIndex(), so the signal
            // is sent by hand to make the dialog take the new entry.
            emit delimiter->activated(0);
            EXPECT_EQ(delimiter->currentText(), QStringLiteral("{tab}"));
            EXPECT_TRUE(FindCtl<QLabel>(dialog, CsvFormatPresenter::kSampleId)
                            ->text()
                            .contains(QStringLiteral("\"\t\"Bank,Inc.\"\t")));
            FindCtl<QPushButton>(dialog, 1)->click();
        });
        bool userName = true;
        EXPECT_EQ(RunExportFormatDialog(nullptr, &userName), 1);
        EXPECT_FALSE(userName);
    }
    EXPECT_EQ(GetCsvFormatSettings().FieldDelimiter, QStringLiteral("\t"));
    {
        const testsupport::NextModalDialog next([](QDialog* dialog) {
            auto* delimiter = FindCtl<QComboBox>(dialog, CsvFormatPresenter::kFieldDelimiterId);
            // Selecting everything first makes the typed semicolon replace the old delimiter;
            // otherwise it would be added to the text already there.
            delimiter->lineEdit()->selectAll();
            QTest::keyClicks(delimiter->lineEdit(), QStringLiteral(";"));
            testsupport::Reject(dialog);
        });
        EXPECT_EQ(RunImportFormatDialog(nullptr), 2);
    }
    // Cancel undoes nothing: the semicolon reached the shared settings although the dialog
    // returned 2.
    EXPECT_EQ(GetCsvFormatSettings().FieldDelimiter, QStringLiteral(";"));
}

TEST(CsvFormatDialog, OkWithoutQualifierOrDelimiterSaysWhyAndCancels)
{
    RecordingMessageService messages;
    const testsupport::NextModalDialog next([](QDialog* dialog) {
        for (const int id :
             {CsvFormatPresenter::kQualifierId, CsvFormatPresenter::kFieldDelimiterId}) {
            auto* box = FindCtl<QComboBox>(dialog, id);
            box->lineEdit()->selectAll();
            QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        }
        FindCtl<QPushButton>(dialog, 1)->click();
    });
    // OK was clicked, yet the result is that of a cancel: refused settings close the dialog after
    // the message.
    EXPECT_EQ(RunImportFormatDialog(nullptr), 2);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].caption, QStringLiteral("Format Selection"));
    EXPECT_TRUE(messages.Requests()[0].text.startsWith(
        QStringLiteral("You have to specify a non-empty field qualifier")));
}

} // namespace csv_format_dialog_test
