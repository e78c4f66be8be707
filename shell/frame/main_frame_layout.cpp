// The main window's layout kept between runs: which bars show, the splitter, the bar state,
// the QuickNav period and the main toolbar's buttons.

#include "shell/frame/main_frame.h"

#include "core/document/document.h"
#include "core/document/record_query.h"
#include "core/pulldowns/command_info_map.h"
#include "core/records/record_mode.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/registry_app_profile.h"
#include "platform/registry_store.h"
#include "shell/frame/frame_application.h"
#include "shell/frame/frame_menus.h"
#include "shell/frame/splitter_window.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "shell/panes/app_status_bar.h"

#include <QDockWidget>
#include <QHash>
#include <QStatusBar>

namespace {

// Profile sections and entries of the window layout.
const QString kVisible = QStringLiteral("Visible");
const QString kStatusBarSection = QStringLiteral("StatusBar");
const QString kAppStatusSection = QStringLiteral("AppStatusPane");
const QString kQuickNavSection = QStringLiteral("QuickNav");
const QString kMainToolBarSection = QStringLiteral("MainToolBar");
const QString kSplitterSection = QStringLiteral("MainSplitter");
const QString kSplitVertically = QStringLiteral("IsSplitVertically");
const QString kVisibleViewIndex = QStringLiteral("VisibleViewIndex");
const QString kQuickNavPeriodSection = QStringLiteral("ActiveQuickNav");
// Serves twice: as the period name saved for a single day and as the entry that holds that day's
// text, so the two uses have to stay the same string.
const QString kFindDay = QStringLiteral("ASD_FindDay");
// The saved bar state: the names of the bars it was saved with, and Qt's state.
const QString kDockBars = QStringLiteral("Bars");
const QString kDockState = QStringLiteral("State");

/// The QuickNav periods in the order the layout tests them, with their saved names.
struct QuickNavPeriodName {
    int kind;
    const char* name;
};
// SaveLayout writes the name of the first row whose kind matches. RestoreQuickNavPeriod compares
// against the same strings, so a name changed here has to change there too, or the saved period
// falls through to its last branch.
constexpr QuickNavPeriodName kQuickNavPeriods[] = {
    {RecordQuery::kToday, "ASD_Today"},         {RecordQuery::kWeek, "ASD_Week"},
    {RecordQuery::kTwoWeeks, "ASD_TwoWeeks"},   {RecordQuery::kAll, "ASD_All"},
    {RecordQuery::kOneDay, "ASD_FindDay"},      {RecordQuery::kMonth, "ASD_Month"},
    {RecordQuery::kCalendarRange, "ASD_Range"},
};

} // namespace

// Without a saved entry FirstStartSideBySide decides; with one, any number other than 0 means side
// by side.
bool CMainFrame::IsSavedSideBySide() const
{
    return ProfileInt(kSplitterSection, kSplitVertically, FirstStartSideBySide() ? 1 : 0) != 0;
}

// Answers from m_savedButtons by position. An index outside the list, such as 3 in a list of
// three, returns false and leaves `info` untouched. The text is built anew on each call instead of
// being taken from the list, and a separator gets an empty one.
bool CMainFrame::GetToolbarButtonInfo(int index, ToolbarButtonInfo& info) const
{
    if (index < 0 || index >= m_savedButtons.size())
        return false;
    info = m_savedButtons[index];
    info.text = info.IsSeparator() ? QString() : ToolbarButtonText(info.commandId);
    return true;
}

QString CMainFrame::ToolbarButtonText(int commandId) const
{
    QString text = m_app.GetCommandInfoMap().GetName(static_cast<unsigned short>(commandId));
    // A command the information map does not name goes by its menu text.
    if (text.isEmpty())
        text = m_menus->ResourceText(commandId).remove(u'&');
    return text;
}

// Key and value name have to match those in RestoreMainToolBarState, or the saved buttons are not
// found again. A failed save is reported to the user side through ReportSettingsNotSaved before
// false is returned.
bool CMainFrame::SaveMainToolBarState() const
{
    RegistryStore store(RegistryStore::DefaultUserFile());
    if (m_mainToolBar->SaveState(store, MainToolBarKey(), ButtonOptionsValueName()))
        return true;
    ReportSettingsNotSaved(store);
    return false;
}

bool CMainFrame::RestoreMainToolBarState()
{
    return m_mainToolBar->RestoreState(RegistryStore(RegistryStore::DefaultUserFile()),
                                       MainToolBarKey(), ButtonOptionsValueName(), m_savedButtons);
}

// Bars are hidden here but not shown: a missing entry counts as 1, so a first start leaves each
// bar as it was created. The views must already be in the splitter, because ShowView does nothing
// while pane 1 has none.
void CMainFrame::RestoreLayout()
{
    const auto hideWhenSaved = [](QWidget* bar, const QString& section) {
        if (bar && ProfileInt(section, kVisible, 1) == 0)
            bar->hide();
    };
    hideWhenSaved(statusBar(), kStatusBarSection);
    hideWhenSaved(m_appStatusPanel, kAppStatusSection);
    hideWhenSaved(m_quickNavToolBar, kQuickNavSection);
    hideWhenSaved(m_mainToolBar, kMainToolBarSection);
    const int view = ProfileInt(kSplitterSection, kVisibleViewIndex, 0);
    // A number outside the known views leaves the current one in place. ShowView also makes pane 1
    // the active pane.
    if (view >= RecordListView && view <= ChartView)
        m_splitter->ShowView(1, view);
    if (m_reportToolBar)
        m_reportToolBar->hide();
}

void CMainFrame::SaveLayout()
{
    // isVisibleTo tells whether the bar would show together with the window, so a window that is
    // itself hidden at this moment does not turn the flags to 0.
    WriteProfileInt(kStatusBarSection, kVisible, statusBar()->isVisibleTo(this) ? 1 : 0);
    WriteProfileInt(kAppStatusSection, kVisible, m_appStatusPanel->isVisibleTo(this) ? 1 : 0);
    WriteProfileInt(kQuickNavSection, kVisible, m_quickNavToolBar->isVisibleTo(this) ? 1 : 0);
    WriteProfileInt(kSplitterSection, kSplitVertically, m_splitter->IsSideBySide() ? 1 : 0);
    // While a report or chart is shown the entry is left alone and keeps its earlier value.
    if (m_splitter->GetShownView(1) == RecordListView)
        WriteProfileInt(kSplitterSection, kVisibleViewIndex, RecordListView);
    if (m_listView)
        m_listView->SaveViewType();
    WriteProfileInt(kMainToolBarSection, kVisible, m_mainToolBar->isVisibleTo(this) ? 1 : 0);
    // A period kind that is not in the table writes nothing, so the name saved before stays.
    for (const QuickNavPeriodName& period : kQuickNavPeriods) {
        if (!IsQuickNavPeriod(period.kind))
            continue;
        WriteProfileString(kQuickNavPeriodSection, kVisible, QString::fromLatin1(period.name));
        // A single day needs its date as well. The day entry stays behind when another period is
        // saved later, which does no harm because it is read back just for this period name.
        if (period.kind == RecordQuery::kOneDay)
            WriteProfileString(kQuickNavPeriodSection, kFindDay, CurrentFilter().GetFromText());
        break;
    }
}

// The state counts as usable when it exists and each bar it was saved with is still a direct child
// of the window. With "A,B" saved and just A present the answer is false; a bar added since then
// does not matter. An empty or missing list is refused too.
bool CMainFrame::IsDockStateValid(const QString& name) const
{
    const AppProfile* profile = GetAppProfile();
    if (!profile || !profile->GetProfileBinary(name, kDockState))
        return false;
    const QStringList bars =
        profile->GetProfileString(name, kDockBars, QString()).split(u',', Qt::SkipEmptyParts);
    for (const QString& bar : bars) {
        if (!findChild<QWidget*>(bar, Qt::FindDirectChildrenOnly))
            return false;
    }
    return !bars.isEmpty();
}

// Writes the two entries that IsDockStateValid checks together. The comma separates the names, so
// a dock's object name must not contain one; a dock without a name leaves an empty part that the
// check skips.
void CMainFrame::SaveDockState(const QString& name) const
{
    AppProfile* profile = GetAppProfile();
    if (!profile)
        return;
    QStringList bars;
    for (const QWidget* pane : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        bars << pane->objectName();
    profile->WriteProfileString(name, kDockBars, bars.join(u','));
    profile->WriteProfileBinary(name, kDockState, saveState());
}

// Expects a profile to exist and does not compare the bars. A true answer from IsDockStateValid
// for the same name covers both.
void CMainFrame::LoadDockState(const QString& name)
{
    if (const std::optional<QByteArray> state = GetAppProfile()->GetProfileBinary(name, kDockState))
        restoreState(*state);
}

// Changes the filter of the current record kind and leaves the other kind's alone. Unlike
// ApplyTimeFilter and ApplyExpenseFilter it neither rebuilds the visible list nor tells the views,
// so that remains for the caller.
void CMainFrame::RestoreQuickNavPeriod()
{
    const QString period =
        ProfileString(kQuickNavPeriodSection, kVisible, QStringLiteral("ASD_Today"));
    const QString day = ProfileString(kQuickNavPeriodSection, kFindDay, QString());
    const auto restore = [&period, &day](RecordQuery& query) {
        const QHash<QString, int> periods = {
            {QStringLiteral("ASD_Week"), RecordQuery::kWeek},
            {QStringLiteral("ASD_TwoWeeks"), RecordQuery::kTwoWeeks},
            {QStringLiteral("ASD_Month"), RecordQuery::kMonth},
            {QStringLiteral("ASD_Today"), RecordQuery::kToday},
            // A range is not restored: today instead.
            {QStringLiteral("ASD_Range"), RecordQuery::kToday}};
        // The name is looked up with contains first, since value() would return 0 for an unknown
        // one. "ASD_FindDay" takes the saved day, or today when the day is empty; "ASD_All" and
        // unknown names end in SetByDate(0).
        if (periods.contains(period))
            query.SetPeriod(periods.value(period));
        else if (period == kFindDay && !day.isEmpty())
            query.SetDay(day);
        else if (period == kFindDay)
            query.SetPeriod(RecordQuery::kToday);
        else
            query.SetByDate(0);
    };
    if (g_nRecordKind == kRecordKindTime) {
        TimeRecordFilter filter = m_document.GetTimeFilter();
        restore(filter);
        m_document.SetTimeFilter(filter);
    } else {
        ExpenseRecordFilter filter = m_document.GetExpenseFilter();
        restore(filter);
        m_document.SetExpenseFilter(filter);
    }
}
