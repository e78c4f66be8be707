#include "reporting/advanced/advanced_report.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/document/report_definition.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/progress_window.h"
#include "platform/text_format.h"
#include "reporting/advanced/advanced_report_fields.h"
#include "reporting/advanced/report_engine.h"
#include "reporting/advanced/report_layout.h"
#include "reporting/html/report_records.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>

#include <algorithm>

namespace {

using namespace report_engine;

std::unique_ptr<ProgressWindow> OpenInitializingProgress(QWidget* owner)
{
    const QString& title = GetResString(ids::IDS_ADVREP_PROGRESS_TITLE);
    std::unique_ptr<ProgressWindow> progress = OpenProgressWnd(owner, title, false);
    if (progress) {
        progress->BeginModal(title, false);
        progress->SetText(GetResString(ids::IDS_ADVREP_PROGRESS_TEXT), {});
        progress->SetCycling(true);
        progress->PumpMessages(false);
    }
    return progress;
}

/// Opens the engine's job; on failure says why and gives null.
std::unique_ptr<ReportEngine> OpenJob(QWidget* owner)
{
    std::unique_ptr<ReportEngine> engine = MakeReportEngine();
    const int job = engine ? engine->JobOpen() : kJobCannotStart;
    if (job >= 0)
        return engine;
    const int text =
        job == kLanguageFileMissing ? ids::IDS_ADVREP_LANGUAGE_MISSING : ids::IDS_ADVREP_JOB_FAILED;
    AppMessageBox(owner, GetResString(text), GetResString(ids::IDS_ADVREP_DESIGNER_CAPTION),
                  MB_OK | MB_ICONSTOP);
    return nullptr;
}

void DefineDesignerFields(ReportEngine& engine)
{
    engine.DefineFieldStart();
    for (const AdvancedReportField& field : DesignerReportFields())
        engine.DefineField(field.name, field.value, field.type);
}

/// Defines the fields of `record` that the layout uses. False for a record that is neither a
/// time nor an expense record.
bool DefinePrintFields(ReportEngine& engine, const CVORec* record)
{
    if (!record)
        return false;
    const QList<AdvancedReportField> fields = RecordReportFields(*record);
    if (fields.isEmpty())
        return false;
    for (const AdvancedReportField& field : fields)
        if (engine.IsFieldUsed(field.name))
            engine.DefineField(field.name, field.value, field.type);
    return true;
}

void Warn(QWidget* owner, const QString& text)
{
    AppMessageBox(owner, text, GetResString(ids::IDS_ADVREP_CAPTION), MB_OK | MB_ICONEXCLAMATION);
}

/// Names the columns of the layout file whose fields no record of the current kind has (a layout
/// from an older version, or one edited by hand); they print empty.
void WarnOfUnknownFields(QWidget* owner, const QString& layoutFile)
{
    ReportLayout layout;
    if (!ReportLayout::Load(layoutFile, layout))
        return;
    QStringList known;
    for (const AdvancedReportField& field : DesignerReportFields())
        known << field.name;
    QStringList unknown;
    for (const ReportLayoutColumn& column : layout.columns)
        if (!known.contains(column.field) && !unknown.contains(column.field))
            unknown << column.field;
    if (!unknown.isEmpty())
        Warn(owner, FormatText(GetResString(ids::IDS_ADVREP_UNKNOWN_FIELDS),
                               {QFileInfo(layoutFile).fileName(), unknown.join(u", ")}));
}

/// Ends and closes the job after the user stopped it or a record failed.
int EndJob(ReportEngine& engine)
{
    engine.PrintEnd();
    engine.JobClose();
    return 0;
}

/// The record loop: prints every record, starting a new page whenever the engine asks for one
/// and printing the record that did not fit again on it. 1 when all went out, 0 when the user
/// aborted or a record could not be given to the engine.
int PrintRecords(ReportEngine& engine, const SortableRecCol& records)
{
    const QString boxText = FormatText(GetResString(ids::IDS_ADVREP_BOX_TEXT),
                                       {engine.PrinterName(), engine.PrinterPort()});
    const int lastPage = engine.LastPage();
    const auto count = records.size();
    qsizetype next = 0;
    int result = 0;
    while (next < count && engine.CurrentPage() <= lastPage &&
           (result == 0 || result == kNeedsNewPage)) {
        result = engine.Print();
        while (result == 0 && next < count && engine.CurrentPage() <= lastPage) {
            if (!DefinePrintFields(engine, records.at(next)))
                return 0;
            if (engine.SetBoxText(boxText, static_cast<int>(next * 100 / count)) == kUserAborted)
                return 0;
            result = engine.PrintFields();
            if (result == 0)
                ++next;
        }
    }
    return 1;
}

/// The layout file dialog. It starts in the folder last chosen for layouts; the first time in
/// the layouts that come with the program when it opens one, in the documents folder when it may
/// make a new one, which is never written beside the program. The proposed name is filled in
/// where it can be chosen: always for a new file, for an open only when that file is there.
int SelectLayoutFile(ReportEngine& engine, QWidget* owner, const QString& title, int type,
                     QString& path)
{
    const bool mayCreate = (type & kNewFileAllowed) != 0;
    const QString folder = mayCreate
                               ? SaveStartFolder(file_purpose::kLayouts)
                               : OpenStartFolder(file_purpose::kLayouts, ProgramLayoutsFolder());
    if (!path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\'))) {
        const QString proposed = QDir(folder).filePath(path);
        path = mayCreate || QFileInfo::exists(proposed) ? proposed : folder + QLatin1Char('/');
    }
    const int result = engine.SelectFileDlg(owner, title, type, path);
    if (result >= 0)
        RememberFileFolder(file_purpose::kLayouts, path);
    return result;
}

/// A path in `folder` for a copy of `source` that replaces no file there: the source's own name,
/// else that name with " (2)", " (3)", ... before its extension.
QString FreeCopyPath(const QString& folder, const QString& source)
{
    const QFileInfo info(source);
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString candidate = QDir(folder).filePath(info.fileName());
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QDir(folder).filePath(
            QStringLiteral("%1 (%2)%3").arg(info.completeBaseName()).arg(n).arg(extension));
    return candidate;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Runs the designer on the layout `path`. One among the program's own files is designed as a
/// copy in the user's layouts folder, which `path` then names, so nothing is written beside the
/// program; the copy goes again when the designer changed nothing.
int DesignLayoutFile(ReportEngine& engine, QWidget* owner, QString& path)
{
    const QString& title = GetResString(ids::IDS_ADVREP_DESIGNER_TITLE);
    if (!IsInProgramFolder(path))
        return engine.DefineLayout(owner, title, path);
    const QString folder = UserLayoutsFolder();
    const QString copy = FreeCopyPath(folder, path);
    const bool shipped = QFileInfo::exists(path);
    const QByteArray original = shipped ? FileBytes(path) : QByteArray();
    // A negative result: the designer's failure message follows.
    constexpr int kCopyFailed = -1;
    if (!QDir().mkpath(folder))
        return kCopyFailed;
    if (shipped) {
        QFile target(copy);
        if (!target.open(QIODevice::NewOnly) || target.write(original) != original.size())
            return kCopyFailed;
    }
    const int result = engine.DefineLayout(owner, title, copy);
    if (!QFileInfo::exists(copy))
        return result;
    if (shipped && FileBytes(copy) == original) {
        QFile::remove(copy);
        return result;
    }
    path = copy;
    RememberFileFolder(file_purpose::kLayouts, copy);
    return result;
}

QString DefaultLayoutFileName()
{
    return GetResString(g_nRecordKind == kRecordKindExpense ? ids::IDS_ADVREP_EXPENSE_DEFAULT_FILE
                                                            : ids::IDS_ADVREP_TIME_DEFAULT_FILE);
}

/// Opens a job for choosing or designing a layout, with the initializing window shown.
std::unique_ptr<ReportEngine> OpenLayoutJob(QWidget* owner)
{
    std::unique_ptr<ProgressWindow> progress = OpenInitializingProgress(owner);
    std::unique_ptr<ReportEngine> engine = OpenJob(owner);
    if (progress)
        progress->DestroyWindow();
    return engine;
}

} // namespace

int CheckPrinterDrivers(QWidget* owner)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        return 1;
    CHLMAppCfg* config = GetAppCfg();
    if (config && config->m_nPrinterWarningOff)
        return 1;
    int dontShow = 0;
    const int answer = ShowCheckMessageBox(owner, GetResString(ids::IDS_ADVREP_NO_PRINTER),
                                           GetResString(ids::IDS_ADVREP_PROGRESS_TITLE),
                                           MB_YESNO | MB_ICONQUESTION, &dontShow);
    if (config) {
        config->m_nPrinterWarningOff = dontShow;
        config->StoreSelf();
    }
    return answer == IDYES ? 1 : 0;
}

int PrintAdvancedReport(QWidget* owner, ReportDefinition& definition)
{
    if (definition.ReportLayout.isEmpty())
        return 0;
    std::unique_ptr<ProgressWindow> progress = OpenInitializingProgress(owner);
    const auto closeProgress = [&progress] {
        if (progress)
            progress->DestroyWindow();
        progress.reset();
    };
    SortableRecCol records;
    const CHourloomDoc* document = GetActiveRecordDoc();
    if (!document || !ResolveReportRecords(*document, definition, records)) {
        closeProgress();
        return 0;
    }
    std::unique_ptr<ReportEngine> engine = OpenJob(owner);
    if (!engine) {
        closeProgress();
        return -1;
    }
    DefineDesignerFields(*engine);
    closeProgress();

    const QString& layout = definition.ReportLayout;
    WarnOfUnknownFields(owner, layout);
    if (const int started =
            engine->PrintWithBoxStart(layout, owner, GetResString(ids::IDS_ADVREP_PRINT_TITLE));
        started < 0) {
        Warn(owner, FormatText(GetResString(ids::IDS_ADVREP_START_FAILED),
                               {qint64(started), qint64(started)}));
        engine->JobClose();
        return 0;
    }
    if (engine->PrintOptionsDialog(owner, GetResString(ids::IDS_ADVREP_OPTIONS_CAPTION)) < 0)
        return EndJob(*engine);
    const QString target = engine->PrintTarget();
    if (!PrintRecords(*engine, records))
        return EndJob(*engine);
    if (engine->PrintFieldsEnd() == kNeedsNewPage && engine->PrintFieldsEnd() == kNeedsNewPage)
        Warn(owner, GetResString(ids::IDS_ADVREP_FIELDS_END_FAILED));
    if (engine->PrintEnd() < 0) {
        Warn(owner, GetResString(ids::IDS_ADVREP_OUTPUT_FAILED));
        engine->JobClose();
        return 0;
    }
    if (target == kTargetPreview) {
        engine->PreviewDisplay(layout, owner);
        engine->PreviewDeleteFiles(layout);
    }
    engine->JobClose();
    return 1;
}

int SelectReportLayout(QWidget* owner, QString& path)
{
    path.clear();
    QString chosen = DefaultLayoutFileName();
    std::unique_ptr<ReportEngine> engine = OpenLayoutJob(owner);
    if (!engine)
        return 0;
    const int result = SelectLayoutFile(*engine, owner, QString(), kListProject, chosen);
    engine->JobClose();
    if (result < 0)
        return 0;
    path = chosen;
    return 1;
}

int DesignReportLayout(QWidget* owner, QString& path, bool allowNew)
{
    path.clear();
    QString chosen = DefaultLayoutFileName();
    std::unique_ptr<ReportEngine> engine = OpenLayoutJob(owner);
    if (!engine)
        return 0;
    const int type = allowNew ? (kListProject | kNewFileAllowed) : kListProject;
    int result = SelectLayoutFile(*engine, owner, QString(), type, chosen);
    if (result >= 0) {
        DefineDesignerFields(*engine);
        result = DesignLayoutFile(*engine, owner, chosen);
        if (result < 0)
            AppMessageBox(owner, GetResString(ids::IDS_ADVREP_DESIGN_FAILED),
                          GetResString(ids::IDS_ADVREP_DESIGNER_CAPTION),
                          MB_OK | MB_ICONEXCLAMATION);
    }
    engine->JobClose();
    if (result < 0)
        return 0;
    path = chosen;
    return 1;
}
