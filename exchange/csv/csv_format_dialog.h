#pragma once

// The format dialog run before every delimited-text import or export: the field qualifier, the
// field delimiter and the record delimiter, with a two-line sample; the import variant asks
// whether new field values go into the pulldown lists, the export variant whether a user-name
// column is written. Its rules live in CsvFormatPresenter; the dialog binds the controls.

#include "exchange/csv/csv_format_settings.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

class CsvFormatPresenter {
public:
    static constexpr int kDialogId = 126;
    static constexpr int kQualifierId = 1037;
    static constexpr int kFieldDelimiterId = 1038;
    static constexpr int kSampleId = 1039;
    static constexpr int kRecordDelimiterId = 1040;
    static constexpr int kAddImportedId = 1041;
    static constexpr int kUserNameId = 1042;
    static constexpr int kAddImportedLabelId = 2041;

    enum class Variant { Import = 1, Export = 2 };

    /// Starts every run from the defaults: the double quote, the comma and LF.
    CsvFormatPresenter(Variant variant, CsvFormatSettings& settings, bool userNameConfigured);

    QString Caption() const;
    /// The import check box is offered in the import variant, the user-name box in the export
    /// variant while a user name is configured.
    bool AddImportedEnabled() const { return m_variant == Variant::Import; }
    bool UserNameEnabled() const;
    /// The handheld's dialog has no user-name box (1042) and no note under the import box
    /// (2041): it keeps no user name.
    static bool HasUserNameOption();

    static QStringList QualifierEntries();
    static QStringList FieldDelimiterEntries();
    static QStringList RecordDelimiterEntries();

    /// The setting a box's text stands for: "{tab}" a tab, "{newline}" LF, else its first
    /// character (the box is then cut to it, which `boxText` receives), empty for no text.
    static QString ReadFormatChar(QString& boxText);

    /// Takes the three boxes' texts into the settings (cutting each box as ReadFormatChar does).
    void ReadBoxes(QString& qualifier, QString& fieldDelimiter, QString& recordDelimiter);

    /// The two-line sample of the current settings with `date` as its date.
    QString SampleText(const QString& date) const;
    /// Today's date in the user's form, empty when the clock gives no positive date.
    static QString SampleDate();

    /// OK pressed: the message id that refuses the settings (the dialog then ends as
    /// cancelled), or nothing when they are valid, in which case the import variant has taken
    /// `addImported` and the export variant stored `userName` in `userNameFlag` (when given).
    std::optional<int> Accept(bool addImported, bool userName, bool* userNameFlag);

private:
    Variant m_variant;
    CsvFormatSettings& m_settings;
    bool m_userNameConfigured;
};

/// Runs the dialog in its import variant on the process-wide settings: 1 (OK with valid
/// settings) or 2.
int RunImportFormatDialog(QWidget* owner);
/// Runs the export variant; `userNameFlag` (when given) receives the user-name choice on OK.
int RunExportFormatDialog(QWidget* owner, bool* userNameFlag);
