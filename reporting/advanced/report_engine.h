#pragma once

// The report engine behind advanced reports: a job takes named, typed fields per record and
// prints them page by page through a layout file the user designs. The calls and their codes
// are those the record loop relies on; LayoutReportEngine (report_layout_engine.h) is the one
// the program uses, and tests install scripted ones.

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace report_engine {

/// Field type codes.
inline constexpr int kFieldDate = 0x4000007;
inline constexpr int kFieldText = 0x10000000;
inline constexpr int kFieldNumber = 0x8000000;
inline constexpr int kFieldBoolean = 0x2000000;

/// Job results.
inline constexpr int kJobCannotStart = -1;
inline constexpr int kLanguageFileMissing = -101;
/// The user stopped the job in its box.
inline constexpr int kUserAborted = -99;
/// The record did not fit on the page: print it again on the next one.
inline constexpr int kNeedsNewPage = -998;

/// Layout file types: a list project, and one whose name may be new.
inline constexpr int kListProject = 2;
inline constexpr int kNewFileAllowed = 0x8000;

/// Where a print job goes.
inline const QString kTargetPreview = QStringLiteral("PRV");
inline const QString kTargetPrinter = QStringLiteral("PRN");
inline const QString kTargetFile = QStringLiteral("FILE");

} // namespace report_engine

class ReportEngine {
public:
    virtual ~ReportEngine() = default;

    /// 0 or more when the job opened, else a job result.
    virtual int JobOpen() = 0;
    virtual void JobClose() = 0;

    virtual void DefineFieldStart() = 0;
    virtual void DefineField(const QString& name, const QString& value, int type) = 0;
    /// Whether the layout being printed shows the field.
    virtual bool IsFieldUsed(const QString& name) const = 0;

    /// Starts printing `layoutFile`; negative when it cannot.
    virtual int PrintWithBoxStart(const QString& layoutFile, QWidget* owner,
                                  const QString& title) = 0;
    /// Lets the user choose the target; negative when cancelled.
    virtual int PrintOptionsDialog(QWidget* owner, const QString& caption) = 0;
    virtual QString PrintTarget() const = 0;
    virtual QString PrinterName() const = 0;
    virtual QString PrinterPort() const = 0;
    virtual int LastPage() const = 0;
    virtual int CurrentPage() const = 0;
    /// Starts a page (ending the one open).
    virtual int Print() = 0;
    /// Updates the job's box; kUserAborted when the user stopped the job.
    virtual int SetBoxText(const QString& text, int percent) = 0;
    /// Prints the defined fields as one record: 0, or kNeedsNewPage when it did not fit.
    virtual int PrintFields() = 0;
    virtual int PrintFieldsEnd() = 0;
    virtual int PrintEnd() = 0;
    virtual int PreviewDisplay(const QString& layoutFile, QWidget* owner) = 0;
    virtual void PreviewDeleteFiles(const QString& layoutFile) = 0;

    /// The layout file dialog: 0 or more with `path` chosen, negative when cancelled.
    virtual int SelectFileDlg(QWidget* owner, const QString& title, int type, QString& path) = 0;
    /// Opens `path` in the layout designer with the defined fields: 0 or more when done.
    virtual int DefineLayout(QWidget* owner, const QString& title, const QString& path) = 0;
};

using ReportEngineFactory = std::function<std::unique_ptr<ReportEngine>()>;
/// Installs the factory of engines (an empty one restores the program's); returns the one
/// replaced.
ReportEngineFactory SetReportEngineFactory(ReportEngineFactory factory);
std::unique_ptr<ReportEngine> MakeReportEngine();
