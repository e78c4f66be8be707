/*
 * Runs the modal choice of the delimited-text format and stores it in the process-wide settings.
 * Building the presenter first resets the three delimiter texts there to the defaults, and the
 * boxes are preselected to match. Each later choice or edit goes through BoxesChanged: the
 * presenter reads the boxes into the settings, shortened texts go back to the boxes and the sample
 * is redrawn. OK has Accept check what is already stored, and only a pass writes the import flag
 * or the caller's user-name flag. Because edits are stored at once, a cancelled run leaves its
 * last texts in the settings.
 */
#include "exchange/csv/csv_format_dialog.h"

#include "core/config/app_config.h"
#include "core/values/build_variant.h"
#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "core/widgets/message_box.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include "ui_csv_format_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <memory>

// Keeps a reference, so `settings` must outlive the presenter. Only the three texts are reset;
// AddImportedValues holds its earlier value until Accept succeeds in the import variant.
CsvFormatPresenter::CsvFormatPresenter(Variant variant, CsvFormatSettings& settings,
                                       bool userNameConfigured)
    : m_variant(variant)
    , m_settings(settings)
    , m_userNameConfigured(userNameConfigured)
{
    m_settings.Qualifier = GetResString(ids::IDS_CSV_DEFAULT_QUALIFIER);
    m_settings.FieldDelimiter = GetResString(ids::IDS_COMMA);
    m_settings.RecordDelimiter = GetResString(ids::IDS_CSV_NEWLINE);
}

QString CsvFormatPresenter::Caption() const
{
    return GetResString(m_variant == Variant::Import ? ids::IDS_CSV_IMPORT_FORMAT_CAPTION
                                                     : ids::IDS_CSV_EXPORT_FORMAT_CAPTION);
}

// Accept asks this again, so a check mark in a disabled box does not reach the caller's flag.
bool CsvFormatPresenter::UserNameEnabled() const
{
    return m_variant == Variant::Export && m_userNameConfigured && HasUserNameOption();
}

bool CsvFormatPresenter::HasUserNameOption()
{
    return GetBuildVariant() != BuildVariant::Handheld;
}

QStringList CsvFormatPresenter::QualifierEntries()
{
    return {GetResString(ids::IDS_CSV_DEFAULT_QUALIFIER), GetResString(ids::IDS_FMT_23214)};
}

// The order is fixed by the dialog, which preselects entry 2, the comma, to agree with the default
// set in the constructor.
QStringList CsvFormatPresenter::FieldDelimiterEntries()
{
    return {GetResString(ids::IDS_CSV_TAB_KEYWORD), GetResString(ids::IDS_SEMICOLON_21181),
            GetResString(ids::IDS_COMMA)};
}

QStringList CsvFormatPresenter::RecordDelimiterEntries()
{
    return {GetResString(ids::IDS_CSV_NEWLINE_KEYWORD)};
}

// Keywords are compared before the cut, because "{tab}" cut to one character would be read as a
// brace. They return without changing `boxText`, so the box goes on showing the keyword while the
// setting holds the real character. Any other text is cut in both places: ";;" becomes ";" in the
// box and in the setting.
QString CsvFormatPresenter::ReadFormatChar(QString& boxText)
{
    boxText.truncate(255);
    if (boxText == GetResString(ids::IDS_CSV_TAB_KEYWORD)) {
        return QStringLiteral("\t");
    }
    if (boxText == GetResString(ids::IDS_CSV_NEWLINE_KEYWORD)) {
        return GetResString(ids::IDS_CSV_NEWLINE);
    }
    if (boxText.size() > 1) {
        // One character, kept whole when it is a surrogate pair.
        boxText.truncate(boxText.front().isHighSurrogate() ? 2 : 1);
    }
    return boxText;
}

// Changes its arguments, so the caller has to put them back into the boxes; otherwise a box would
// show more than the setting holds.
void CsvFormatPresenter::ReadBoxes(QString& qualifier, QString& fieldDelimiter,
                                   QString& recordDelimiter)
{
    m_settings.Qualifier = ReadFormatChar(qualifier);
    m_settings.FieldDelimiter = ReadFormatChar(fieldDelimiter);
    m_settings.RecordDelimiter = ReadFormatChar(recordDelimiter);
}

QString CsvFormatPresenter::SampleText(const QString& date) const
{
    const QString& q = m_settings.Qualifier;
    const QString& d = m_settings.FieldDelimiter;
    const QString& r = m_settings.RecordDelimiter;
    // Sixteen arguments make two equal records of eight: the date between qualifiers, a delimiter,
    // an empty qualified field, another delimiter and the record's end.
    return FormatText(GetResString(ids::IDS_CSV_FORMAT_SAMPLE),
                      {q, date, q, d, q, q, d, r, q, date, q, d, q, q, d, r});
}

QString CsvFormatPresenter::SampleDate()
{
    const QDate today = Today();
    // QDate accepts years before 1 as valid, so the year needs its own test.
    if (!today.isValid() || today.year() < 1) {
        return {};
    }
    return FormatLocaleDate(today.month(), today.day(), today.year());
}

// One of qualifier and field delimiter is enough: no qualifier with a comma passes, while both
// empty is refused. A record delimiter is always required. A refusal returns before either flag is
// written, and a null `userNameFlag` just drops the choice.
std::optional<int> CsvFormatPresenter::Accept(bool addImported, bool userName, bool* userNameFlag)
{
    if (m_settings.Qualifier.isEmpty() && m_settings.FieldDelimiter.isEmpty()) {
        return ids::IDS_CSV_NEED_QUALIFIER_OR_DELIMITER;
    }
    if (m_settings.RecordDelimiter.isEmpty()) {
        return ids::IDS_CSV_NEED_RECORD_DELIMITER;
    }
    if (m_variant == Variant::Import) {
        m_settings.AddImportedValues = addImported;
    } else if (userNameFlag != nullptr) {
        *userNameFlag = userName && UserNameEnabled();
    }
    return std::nullopt;
}

namespace {

/// The dialog: binds the controls to the presenter.
class CsvFormatDialog : public QDialog {
public:
    CsvFormatDialog(QWidget* owner, CsvFormatPresenter::Variant variant, bool* userNameFlag)
        : QDialog(owner)
        , m_ui(std::make_unique<Ui::CsvFormatDialog>())
        , m_presenter(variant, GetCsvFormatSettings(), UserNameConfigured())
        , m_userNameFlag(userNameFlag)
    {
        // A null form selects the generated desktop layout. With a form, setupUi is not run, and
        // the pointers not assigned here stay null because make_unique value-initialises the
        // structure; later code tests userNameCheck for that reason.
        if (QWidget* form = BuildHandheldDialog(CsvFormatPresenter::kDialogId, this)) {
            // The handheld's form: its template's labels, no user-name option, and "ok" in
            // its title strip.
            m_ui->qualifierBox = FindCtl<QComboBox>(form, CsvFormatPresenter::kQualifierId);
            m_ui->fieldDelimiterBox =
                FindCtl<QComboBox>(form, CsvFormatPresenter::kFieldDelimiterId);
            m_ui->recordDelimiterBox =
                FindCtl<QComboBox>(form, CsvFormatPresenter::kRecordDelimiterId);
            m_ui->sampleLabel = FindCtl<QLabel>(form, CsvFormatPresenter::kSampleId);
            m_ui->addImportedCheck = FindCtl<QCheckBox>(form, CsvFormatPresenter::kAddImportedId);
        } else {
            m_ui->setupUi(this);
            LabelControls();
            // `accept` is virtual, so this connection reaches the override below and its checks.
            connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
            connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
        }
        setWindowTitle(m_presenter.Caption());
        // These indexes must pick the entries that match the presenter's defaults, since the boxes
        // are not read until the user changes one.
        FillBox(m_ui->qualifierBox, CsvFormatPresenter::QualifierEntries(), 0);
        FillBox(m_ui->fieldDelimiterBox, CsvFormatPresenter::FieldDelimiterEntries(), 2);
        FillBox(m_ui->recordDelimiterBox, CsvFormatPresenter::RecordDelimiterEntries(), 0);
        // Starts checked for every import, whatever AddImportedValues was left at by an earlier
        // run.
        m_ui->addImportedCheck->setChecked(variant == CsvFormatPresenter::Variant::Import);
        m_ui->addImportedCheck->setEnabled(m_presenter.AddImportedEnabled());
        // Null on the handheld form, where the note label is not set either, so one test covers
        // both.
        if (m_ui->userNameCheck) {
            m_ui->addImportedLabel->setEnabled(m_presenter.AddImportedEnabled());
            m_ui->userNameCheck->setEnabled(m_presenter.UserNameEnabled());
            m_ui->userNameCheck->setVisible(CsvFormatPresenter::HasUserNameOption());
            m_ui->addImportedLabel->setVisible(CsvFormatPresenter::HasUserNameOption());
        }
        m_ui->sampleLabel->setText(m_presenter.SampleText(CsvFormatPresenter::SampleDate()));
        // All three boxes must be editable in either form, as lineEdit() is null for a QComboBox
        // that is not. `activated` reports a pick from the list and `textEdited` typing; neither
        // is emitted for changes made by code, so WriteBack does not start another round.
        for (QComboBox* box :
             {m_ui->qualifierBox, m_ui->fieldDelimiterBox, m_ui->recordDelimiterBox}) {
            connect(box, &QComboBox::activated, this, [this] { BoxesChanged(); });
            connect(box->lineEdit(), &QLineEdit::textEdited, this, [this] { BoxesChanged(); });
        }
    }
    ~CsvFormatDialog() override = default;

    /// OK, from the desktop's button or the handheld's title strip, goes through the checks.
    void accept() override
    {
        if (OnOk())
            QDialog::accept();
    }

private:
    // Without a configuration, or with the placeholder text still standing as the name, there is
    // no user name to export.
    static bool UserNameConfigured()
    {
        const CHLMAppCfg* config = GetAppCfg();
        return config != nullptr && !config->m_strUserName.isEmpty() &&
               config->m_strUserName != GetResString(ids::IDS_QUILLBROOK_USERNAME_UNSET);
    }

    void LabelControls()
    {
        m_ui->qualifierLabel->setText(GetResString(ids::IDS_CSV_FIELD_QUALIFIER_LABEL));
        m_ui->fieldDelimiterLabel->setText(GetResString(ids::IDS_CSV_FIELD_DELIMITER_LABEL));
        m_ui->recordDelimiterLabel->setText(GetResString(ids::IDS_CSV_RECORD_DELIMITER_LABEL));
        m_ui->addImportedCheck->setText(GetResString(ids::IDS_CSV_AUTO_IMPORT_LABEL));
        m_ui->addImportedLabel->setText(GetResString(ids::IDS_CSV_AUTO_IMPORT_NOTE));
        m_ui->userNameCheck->setText(GetResString(ids::IDS_CSV_USERNAME_COLUMN_LABEL));
        // The desktop widgets get the same ids by which the handheld branch finds its controls.
        SetCtlId(m_ui->qualifierBox, CsvFormatPresenter::kQualifierId);
        SetCtlId(m_ui->fieldDelimiterBox, CsvFormatPresenter::kFieldDelimiterId);
        SetCtlId(m_ui->recordDelimiterBox, CsvFormatPresenter::kRecordDelimiterId);
        SetCtlId(m_ui->sampleLabel, CsvFormatPresenter::kSampleId);
        SetCtlId(m_ui->addImportedCheck, CsvFormatPresenter::kAddImportedId);
        SetCtlId(m_ui->addImportedLabel, CsvFormatPresenter::kAddImportedLabelId);
        SetCtlId(m_ui->userNameCheck, CsvFormatPresenter::kUserNameId);
        SetCtlId(m_ui->buttonBox->button(QDialogButtonBox::Ok), 1);
        SetCtlId(m_ui->buttonBox->button(QDialogButtonBox::Cancel), 2);
    }

    static void FillBox(QComboBox* box, const QStringList& entries, int selected)
    {
        const QSignalBlocker blocker(box);
        box->addItems(entries);
        box->setCurrentIndex(selected);
        // A typed entry is cut back to one character when it is read; a chosen keyword
        // ({tab}) shows whole, so the edit itself has no length limit.
        box->setInsertPolicy(QComboBox::NoInsert);
    }

    // Reads all three boxes whichever one changed, so the settings and the sample agree with what
    // is shown.
    void BoxesChanged()
    {
        QString qualifier = m_ui->qualifierBox->currentText();
        QString fieldDelimiter = m_ui->fieldDelimiterBox->currentText();
        QString recordDelimiter = m_ui->recordDelimiterBox->currentText();
        m_presenter.ReadBoxes(qualifier, fieldDelimiter, recordDelimiter);
        WriteBack(m_ui->qualifierBox, qualifier);
        WriteBack(m_ui->fieldDelimiterBox, fieldDelimiter);
        WriteBack(m_ui->recordDelimiterBox, recordDelimiter);
        m_ui->sampleLabel->setText(m_presenter.SampleText(CsvFormatPresenter::SampleDate()));
    }

    // Writes only a differing text, because setText moves the cursor to the end even when nothing
    // changes.
    static void WriteBack(QComboBox* box, const QString& text)
    {
        if (box->currentText() != text) {
            const QSignalBlocker blocker(box);
            box->lineEdit()->setText(text);
        }
    }

    /// False, with the dialog closed as cancelled, when the format is refused.
    bool OnOk()
    {
        const bool userName = m_ui->userNameCheck && m_ui->userNameCheck->isChecked();
        const std::optional<int> refused =
            m_presenter.Accept(m_ui->addImportedCheck->isChecked(), userName, m_userNameFlag);
        if (refused) {
            AppMessageBox(this, GetResString(*refused),
                          GetResString(ids::IDS_CSV_FORMAT_SELECTION_CAPTION), MB_ICONINFORMATION);
            // Ends exec() as rejected; the false result then keeps accept() from closing the
            // dialog as accepted.
            reject();
            return false;
        }
        return true;
    }

    std::unique_ptr<Ui::CsvFormatDialog> m_ui;
    CsvFormatPresenter m_presenter;
    // Owned by the caller and null for imports; written during exec(), so it must stay valid until
    // the dialog returns.
    bool* m_userNameFlag;
};

int RunFormatDialog(QWidget* owner, CsvFormatPresenter::Variant variant, bool* userNameFlag)
{
    CsvFormatDialog dialog(owner, variant, userNameFlag);
    // A refused format, Cancel and closing the window all give 2.
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

} // namespace

int RunImportFormatDialog(QWidget* owner)
{
    return RunFormatDialog(owner, CsvFormatPresenter::Variant::Import, nullptr);
}

int RunExportFormatDialog(QWidget* owner, bool* userNameFlag)
{
    return RunFormatDialog(owner, CsvFormatPresenter::Variant::Export, userNameFlag);
}
