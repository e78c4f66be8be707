/*
 * Carries out load, update, delete, save as and rename on the stored definitions. The list state
 * tells which entry is meant, the definition does the storing, and the view supplies the name
 * prompt and the owner window. The operations that change entries refuse the reserved last-run
 * name before they touch the storage. After a change to the set of names the list is read again
 * from the storage rather than patched.
 */
#include "reporting/options/report_save_rules.h"

#include "core/config/app_config.h"
#include "core/document/report_definition.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "resources/string_ids.h"

QString SaveRestoreList::SelectedName() const
{
    return selected >= 0 && selected < names.size() ? names[selected] : QString();
}

void SaveRestoreRules::InitList(SaveRestoreList& list) const
{
    list = SaveRestoreList();
    m_definition.ListStored(list.names);
    // The new list has no selection, so the definition stops carrying the name of an entry.
    // OnDelete relies on this too.
    m_definition.Name.clear();
}

SaveRestoreButtons SaveRestoreRules::UpdateButtons(const SaveRestoreList& list)
{
    const QString name = list.SelectedName();
    // Only the exact spelling of the reserved entry disables the buttons; the operations
    // themselves refuse it in any letter case.
    const bool usable = !name.isEmpty() && name != ReportDefinition::LastRunName();
    return {usable, usable, usable};
}

// The reserved last-run entry is not refused here: it can be loaded, though not changed.
void SaveRestoreRules::OnLoad(const SaveRestoreList& list) const
{
    const QString name = list.SelectedName();
    if (name.isEmpty())
        return;
    m_definition.Load(name);
    // Set after Load, so the name picked in the list stands whatever Load leaves in this field.
    m_definition.Name = name;
}

void SaveRestoreRules::OnUpdate(const SaveRestoreList& list) const
{
    const QString name = list.SelectedName();
    if (name.isEmpty())
        return;
    if (ReportDefinition::IsLastRunName(name)) {
        RefuseReserved(ids::IDS_RPTOPT_CANNOT_UPDATE_THE);
        return;
    }
    m_definition.Store(name);
    m_definition.Name = name;
}

void SaveRestoreRules::OnDelete(SaveRestoreList& list) const
{
    const QString name = list.SelectedName();
    if (name.isEmpty())
        return;
    if (ReportDefinition::IsLastRunName(name)) {
        RefuseReserved(ids::IDS_YOU_CANNOT_DELETE_THE);
        return;
    }
    const CHLMAppCfg* config = GetAppCfg();
    // The question depends on a setting. Without a configuration, or with the setting off, the
    // entry is deleted unasked; when asked, any answer but Yes keeps it.
    if (config && config->m_bConfirmDelete) {
        const QString question = GetResString(ids::IDS_ARE_YOU_SURE_YOU_WANT) + name +
                                 GetResString(ids::IDS_CONFIGURATION);
        if (AppMessageBox(m_view.Window(), question, GetResString(ids::IDS_DELETE_23223),
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    // When the deletion does not succeed, the list and its selection stay as they were.
    if (m_definition.DeleteStored(name) != ReportDefinition::EntryResult::Done)
        return;
    InitList(list);
}

void SaveRestoreRules::OnSaveAs(SaveRestoreList& list) const
{
    QString name;
    // A cancelled prompt and an empty name both end here with nothing stored.
    if (!m_view.AskName(QString(), name) || name.isEmpty())
        return;
    if (ReportDefinition::IsLastRunName(name)) {
        RefuseReserved(ids::IDS_RPTOPT_CANNOT_OVERWRITE_THE);
        return;
    }
    if (!m_definition.FindStored(name).isEmpty() && !ConfirmReplace())
        return;
    if (!m_definition.Store(name))
        return;
    Relist(list, name);
    // Prefers the spelling shown in the list, which Relist matches without regard to letter case;
    // the typed name stands in when no entry matched.
    m_definition.Name = list.SelectedName().isEmpty() ? name : list.SelectedName();
}

void SaveRestoreRules::OnRename(SaveRestoreList& list) const
{
    const QString oldName = list.SelectedName();
    if (oldName.isEmpty())
        return;
    if (ReportDefinition::IsLastRunName(oldName)) {
        RefuseReserved(ids::IDS_RPTOPT_CANNOT_RENAME_THE);
        return;
    }
    QString newName;
    if (!m_view.AskName(oldName, newName) || newName.isEmpty() || newName == oldName)
        return;
    if (ReportDefinition::IsLastRunName(newName)) {
        RefuseReserved(ids::IDS_RPTOPT_CANNOT_OVERWRITE_THE);
        return;
    }
    // Only another definition is asked about; a change of letter case respells this one.
    const QString other = m_definition.FindStored(newName);
    // For "Weekly" renamed to "WEEKLY", a found entry "Weekly" equals the old name when case is
    // ignored, so no question is asked.
    if (!other.isEmpty() && other.compare(oldName, Qt::CaseInsensitive) != 0 && !ConfirmReplace())
        return;
    const bool renamed =
        m_definition.RenameStored(oldName, newName) == ReportDefinition::EntryResult::Done;
    // The list is read again either way; after a failed rename the old name is selected once more.
    Relist(list, renamed ? newName : oldName);
    if (renamed)
        m_definition.Name = newName;
}

// Only the lead-in differs between the operations; the reserved name and the closing text are
// shared.
void SaveRestoreRules::RefuseReserved(int leadIn) const
{
    const QString text = GetResString(leadIn) + ReportDefinition::LastRunName() +
                         GetResString(ids::IDS_CONFIGURATION_IT_AUTOMATICALLY_CONTAINS_THE);
    AppMessageBox(m_view.Window(), text, GetResString(ids::IDS_DELETE_23223),
                  MB_OK | MB_ICONINFORMATION);
}

bool SaveRestoreRules::ConfirmReplace() const
{
    return AppMessageBox(m_view.Window(), GetResString(ids::IDS_RPTOPT_SAME_NAME_EXISTS),
                         GetResString(ids::IDS_SAVE_23262), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Unlike InitList, this leaves the definition's Name alone and selects the entry called name. The
// selection stays at -1 when no entry matches.
void SaveRestoreRules::Relist(SaveRestoreList& list, const QString& name) const
{
    list.names.clear();
    m_definition.ListStored(list.names);
    list.selected = -1;
    for (int i = 0; i < list.names.size(); ++i) {
        if (list.names[i].compare(name, Qt::CaseInsensitive) == 0) {
            list.selected = static_cast<int>(i);
            break;
        }
    }
}
