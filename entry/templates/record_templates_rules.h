#pragma once

// The rules of the record templates dialog: which names it lists, what applying, creating,
// editing and deleting a template do to the working record and the stored templates, and what
// the user is asked on the way. The dialog window binds its list and buttons to these rules
// through `TemplatesView`, so they run in tests without a window.

#include <QString>
#include <QStringList>

class CHLMAppCfg;
class CVORec;
class QWidget;

namespace record_templates {

inline constexpr int kDialogId = 268;
inline constexpr int kList = 1020;
inline constexpr int kNew = 3;
inline constexpr int kEdit = 4;
inline constexpr int kDelete = 5;
inline constexpr int kAlwaysShow = 1014;
/// The same controls in the handheld's form.
inline constexpr int kHandheldList = 1000;
inline constexpr int kHandheldNew = 1001;
inline constexpr int kHandheldEdit = 1002;
inline constexpr int kHandheldDelete = 1003;
inline constexpr int kHandheldAlwaysShow = 1010;

enum Kind { kTimeKind = 1, kExpenseKind = 2 };

/// The configuration section that holds the templates of a kind.
QString SectionOf(int kind);

/// Reads the template `name` of a kind into `record`; false, leaving the record as it was, when
/// the template is missing, empty or damaged. Shows nothing.
bool LoadTemplate(CHLMAppCfg& config, int kind, const QString& name, CVORec& record);

/// Stores `record` as the template `name` of a kind, replacing one of that name whatever its
/// case. False when the record gives no blob or the write fails (the configuration reports it).
bool StoreTemplate(CHLMAppCfg& config, int kind, const QString& name, CVORec& record);

} // namespace record_templates

/// What the rules need of the dialog window.
class TemplatesView {
public:
    virtual ~TemplatesView() = default;
    /// The window that owns the messages and the dialogs the rules open.
    virtual QWidget* Window() = 0;
    /// The text of the selected list entry; empty when none is selected.
    virtual QString SelectedName() const = 0;
    virtual void InsertAtTop(const QString& name) = 0;
    virtual void RemoveSelected() = 0;
    /// Runs the kind's record dialog over its working record in `mode`, for a template (no
    /// stopwatch); 1 after OK.
    virtual int RunRecordDialog(int mode) = 0;
    /// Asks for a template name starting from an empty text; 1 after OK with `name` set.
    virtual int AskTemplateName(QString& name) = 0;
};

class TemplatesDlgRules {
public:
    /// `kind` 1 time or 2 expense; in select mode an entry can be applied to the working record.
    TemplatesDlgRules(TemplatesView& view, int kind, bool selectMode);

    int Kind() const { return m_kind; }
    bool SelectMode() const { return m_selectMode; }

    /// The list's entries from the top: "... blank", then the stored names, each inserted at
    /// the top in turn.
    QStringList InitialEntries() const;

    /// Select mode: fills the kind's working record from the selected entry ("... blank": an
    /// empty record dated today). True when the dialog is to end with 1; false leaves it open.
    bool ApplySelected();

    /// A new template through the record dialog and a name the user types.
    void NewTemplate();
    /// The selected template through the record dialog, stored again under its name.
    void EditSelected();
    /// Deletes the selected template after the confirmation the configuration asks for.
    void DeleteSelected();

    bool AlwaysShowTemplates() const;
    void SetAlwaysShowTemplates(bool on);

private:
    CVORec* WorkingRecord() const;
    /// Whether a stored template has this name, compared without regard to case.
    bool IsStoredName(const QString& name) const;
    /// Asks for a name until one is given; false when the user gave up. `update` tells whether
    /// the name is that of a stored template the user agreed to replace.
    bool AskNewName(QString& name, bool& update);

    TemplatesView& m_view;
    int m_kind;
    bool m_selectMode;
};
