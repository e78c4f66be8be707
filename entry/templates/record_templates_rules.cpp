/*
 * Carries out the template dialog's actions on two stores: the application's working record of the
 * kind, and the configuration section in which templates are kept as serialized blobs. A template
 * is applied or edited by deserializing its blob into the working record, and created or saved by
 * serializing that record. The record dialogs work on the same record, so the load has to come
 * before the dialog and the store after it. The window is reached through TemplatesView, and its
 * list changes only after the configuration has accepted a new name or a deletion.
 */
#include "entry/templates/record_templates_rules.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "entry/time/time_record_rules.h"
#include "resources/string_ids.h"

namespace record_templates {

namespace {

/// Expense record dialog modes used for templates.
constexpr int kExpenseEditMode = 2;
// The numbers belong to the expense record dialog; the time dialog has its own constants in
// time_dialog.
constexpr int kExpenseNewMode = 3;

/// A blob handed over by `Serialize`, freed whatever happens to it.
struct OwnedBlob {
    // Freed with delete[], so Serialize has to allocate it with new[]. It may stay null when
    // Serialize fails, which delete[] accepts.
    unsigned char* data = nullptr;
    int size = 0;
    ~OwnedBlob() { delete[] data; }
};

} // namespace

// A kind other than expense falls to the time section, in line with the TemplatesDlgRules
// constructor: kind 7 would be treated as time in both places.
QString SectionOf(int kind)
{
    return GetResString(kind == kExpenseKind ? ids::IDS_RECTEMPLATESEXP
                                             : ids::IDS_RECTEMPLATESTIME);
}

bool LoadTemplate(CHLMAppCfg& config, int kind, const QString& name, CVORec& record)
{
    QByteArray blob;
    // An empty blob counts as a missing template and never reaches Deserialize.
    if (!config.ReadTemplateData(blob, SectionOf(kind), name) || blob.isEmpty())
        return false;
    return record.Deserialize(reinterpret_cast<unsigned char*>(blob.data()),
                              static_cast<int>(blob.size()));
}

bool StoreTemplate(CHLMAppCfg& config, int kind, const QString& name, CVORec& record)
{
    OwnedBlob blob;
    if (!record.Serialize(&blob.data, &blob.size) || blob.size <= 0)
        return false;
    // This QByteArray constructor copies the bytes, so the blob can be freed when the function
    // returns.
    return config.StoreTemplateData(
        SectionOf(kind), name, QByteArray(reinterpret_cast<const char*>(blob.data), blob.size));
}

} // namespace record_templates

using namespace record_templates;

namespace {

const QString& BlankName()
{
    return GetResString(ids::IDS_BLANK);
}

// Case is ignored here as in IsStoredName, so both checks treat spellings that differ in case as
// one name.
bool IsBlank(const QString& name)
{
    return name.compare(BlankName(), Qt::CaseInsensitive) == 0;
}

QString BlankRefusal(quint32 leadId)
{
    return GetResString(leadId) + BlankName() +
           GetResString(ids::IDS_TEMPLATE_IT_AUTOMATICALLY_CONTAINS_A);
}

} // namespace

TemplatesDlgRules::TemplatesDlgRules(TemplatesView& view, int kind, bool selectMode)
    : m_view(view)
    , m_kind(kind == kExpenseKind ? kExpenseKind : kTimeKind)
    , m_selectMode(selectMode)
{
}

// Null when there is no application object. The callers test the result before they touch the
// record.
CVORec* TemplatesDlgRules::WorkingRecord() const
{
    HourloomAppObject* app = GetAppObject();
    if (!app)
        return nullptr;
    if (m_kind == kExpenseKind)
        return app->GetWorkingExpenseRecord();
    return app->GetWorkingTimeRecord();
}

QStringList TemplatesDlgRules::InitialEntries() const
{
    QStringList stored;
    if (CHLMAppCfg* config = GetAppCfg())
        config->EnumSubkeys(SectionOf(m_kind), stored);
    // Each name goes in at the top, so the list shows them in reverse.
    QStringList entries{BlankName()};
    // With A, B and C stored in that order, the list reads blank, C, B, A.
    for (auto name = stored.crbegin(); name != stored.crend(); ++name)
        entries << *name;
    return entries;
}

bool TemplatesDlgRules::ApplySelected()
{
    const QString name = m_view.SelectedName();
    CVORec* working = WorkingRecord();
    // Outside select mode nothing is applied, even if a caller gets this far.
    if (!m_selectMode || name.isEmpty() || !working)
        return false;
    if (IsBlank(name)) {
        const QDate today = Today();
        // The branch follows the record's actual type, not m_kind. Reset comes before the date so
        // that today's date is set on the emptied record; Set takes month, day, year, so 5 March
        // 2024 is passed as 3, 5, 2024.
        if (auto* time = dynamic_cast<CTRecord*>(working)) {
            time->Reset();
            time->m_Date.Set(today.month(), today.day(), today.year());
        } else if (auto* expense = dynamic_cast<CERecord*>(working)) {
            expense->Reset();
            expense->m_Date.Set(today.month(), today.day(), today.year());
        }
        return true;
    }
    CHLMAppCfg* config = GetAppCfg();
    return config && LoadTemplate(*config, m_kind, name, *working);
}

// Reads the section anew on each call, so templates added or deleted while the dialog is open are
// taken into account. Without a configuration no name counts as stored.
bool TemplatesDlgRules::IsStoredName(const QString& name) const
{
    QStringList stored;
    if (CHLMAppCfg* config = GetAppCfg())
        config->EnumSubkeys(SectionOf(m_kind), stored);
    return stored.contains(name, Qt::CaseInsensitive);
}

// Each round ends in one of three ways: an unused name or a Yes to replacing returns true, giving
// up returns false, and an empty name confirmed with OK or a No starts the next round. If "Site
// Visit" is stored and the user types "site visit", update becomes true and the replace question
// appears.
bool TemplatesDlgRules::AskNewName(QString& name, bool& update)
{
    const QString caption = GetResString(ids::IDS_TEMPLATE_NAME);
    while (true) {
        // Clears the name refused in the previous round, so the prompt opens empty again.
        name.clear();
        if (m_view.AskTemplateName(name) != 1)
            return false;
        if (name.isEmpty()) {
            if (AppMessageBox(m_view.Window(), GetResString(ids::IDS_YOU_MUST_ENTER_A_NAME),
                              caption, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
                return false;
            continue;
        }
        update = IsStoredName(name);
        if (!update)
            return true;
        const int answer =
            AppMessageBox(m_view.Window(), GetResString(ids::IDS_A_TEMPLATE_WITH_THE_SAME),
                          GetResString(ids::IDS_SAVE_23262), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES)
            return true;
        // No goes back to the prompt for another name; Cancel gives up the whole store.
        if (answer != IDNO)
            return false;
    }
}

void TemplatesDlgRules::NewTemplate()
{
    // The working record doubles as the template's scratch space. If the user gives up at the name
    // prompt, nothing is stored, but the record keeps what was entered.
    CVORec* working = WorkingRecord();
    CHLMAppCfg* config = GetAppCfg();
    if (!working || !config)
        return;
    // The time record dialog starts a new record empty; a new time template has no identifier.
    if (m_kind == kTimeKind)
        working->SetId(QString());
    const int mode = m_kind == kTimeKind ? time_dialog::kNew : kExpenseNewMode;
    if (m_view.RunRecordDialog(mode) != 1)
        return;
    // The name is asked after the record dialog. When update is set, the replaced template already
    // has its row, so no second one is inserted.
    QString name;
    bool update = false;
    if (!AskNewName(name, update))
        return;
    // A template that could not be stored is not listed: it would vanish at the next start.
    if (StoreTemplate(*config, m_kind, name, *working) && !update)
        m_view.InsertAtTop(name);
}

void TemplatesDlgRules::EditSelected()
{
    const QString name = m_view.SelectedName();
    CVORec* working = WorkingRecord();
    CHLMAppCfg* config = GetAppCfg();
    if (name.isEmpty() || !working || !config)
        return;
    // The blank entry is built by InitialEntries and not read from the section, so it is refused
    // before any load.
    if (IsBlank(name)) {
        AppMessageBox(m_view.Window(), BlankRefusal(ids::IDS_YOU_CANNOT_EDIT_THE),
                      GetResString(ids::IDS_EDIT_23010), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // From here on the working record holds the template, even if the record dialog is then
    // cancelled.
    if (!LoadTemplate(*config, m_kind, name, *working))
        return;
    // Has to follow the load, because it acts on the record that Deserialize has just filled.
    working->GenUnique();
    const int mode = m_kind == kTimeKind ? time_dialog::kEdit : kExpenseEditMode;
    if (m_view.RunRecordDialog(mode) != 1)
        return;
    // The name is unchanged, so the list needs no update.
    StoreTemplate(*config, m_kind, name, *working);
}

void TemplatesDlgRules::DeleteSelected()
{
    const QString name = m_view.SelectedName();
    CHLMAppCfg* config = GetAppCfg();
    if (name.isEmpty() || !config)
        return;
    const QString caption = GetResString(ids::IDS_DELETE_23223);
    if (IsBlank(name)) {
        AppMessageBox(m_view.Window(), BlankRefusal(ids::IDS_YOU_CANNOT_DELETE_THE), caption,
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    // With confirmation switched off in the configuration, the template is deleted without a
    // question.
    if (config->m_bConfirmDelete) {
        const QString question =
            GetResString(ids::IDS_ARE_YOU_SURE_YOU_WANT) + name + GetResString(ids::IDS_TEMPLATE);
        if (AppMessageBox(m_view.Window(), question, caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    // The row goes only after the configuration reports the deletion, so a failed one leaves the
    // template listed.
    if (config->DeleteSubkey(SectionOf(m_kind), name))
        m_view.RemoveSelected();
}

bool TemplatesDlgRules::AlwaysShowTemplates() const
{
    const CHLMAppCfg* config = GetAppCfg();
    return config && config->m_bAlwaysShowTemplates;
}

// Changes the shared configuration at once, not when the dialog ends, so Cancel does not take it
// back.
void TemplatesDlgRules::SetAlwaysShowTemplates(bool on)
{
    if (CHLMAppCfg* config = GetAppCfg())
        config->m_bAlwaysShowTemplates = on;
}
