#pragma once

// The handheld's record sheets: the time and expense record dialogs split into full-screen pages
// ("Basic", "Advanced", "Note") built from the resource library's page templates. A page is made
// when first shown, runs its set-up then, and reads its controls back each time it is left (also
// when the sheet closes while it is the active page). The record dialog's rules address the
// controls by the dialog's own ids; the sheet finds each on the page made so far that holds it,
// under the page template's id where the two differ.

#include "core/widgets/property_sheet.h"
#include "entry/shared/record_dialog_controls.h"
#include "entry/shared/record_dialog_support.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QList>
#include <QString>

#include <functional>
#include <span>

class CEditMenuHook;
struct DialogTemplateResource;

namespace record_sheet {
/// The small "cancel" button in the top-right corner of every page.
inline constexpr int kCancelButton = 1000;
/// What a sheet's run gives its caller.
inline constexpr int kAccepted = 1;
inline constexpr int kCancelled = 2;

/// A control of the record dialog that a page template holds under another id.
struct IdPair {
    int dialogId;
    int pageId;
};
} // namespace record_sheet

/// One page of a record sheet: its template's controls, the tap-and-hold edit menu on its edit
/// fields (unless it has none), and the input panel put down when it goes.
class RecordSheetPage : public PropertyPage {
public:
    /// What the page does: `setUp` once, when it is made and first shown; `shownAgain` each
    /// later time it becomes active; `leave` each time it is left.
    struct Steps {
        std::function<void(RecordSheetPage&)> setUp;
        std::function<void()> shownAgain;
        std::function<void()> leave;
    };

    RecordSheetPage(const DialogTemplateResource& page, bool editMenu, Steps steps,
                    QWidget* parent);
    ~RecordSheetPage() override;

    int TemplateId() const { return m_templateId; }
    /// The edit menu hook of the page; null for a page without one.
    CEditMenuHook* EditMenu() const { return m_editMenu; }

    void OnSetActive() override;
    bool OnKillActive() override;

private:
    int m_templateId;
    Steps m_steps;
    CEditMenuHook* m_editMenu = nullptr;
    bool m_setUp = false;
};

/// A record sheet: its pages, its result and the controls of the pages made so far.
class RecordSheet : public PropertySheet {
public:
    /// `ids` are the controls whose page id differs from the dialog's.
    RecordSheet(QWidget* owner, std::span<const record_sheet::IdPair> ids);

    /// Adds a page from template `templateId` under `title`; false (nothing added) when the
    /// resource module has no such template.
    bool AddRecordPage(int templateId, quint32 titleId, bool editMenu,
                       RecordSheetPage::Steps steps);

    /// Shows the sheet on its first page and runs it: the result its pages left, or cancelled
    /// when it has not all its pages.
    int Run();
    int Result() const { return m_result; }
    void SetResult(int result) { m_result = result; }

    /// A page's "cancel": the result becomes cancelled and the sheet closes as by its "ok", so
    /// that the active page reads its controls back; then `AfterCancel`.
    void CancelFromPage();
    /// The window's own close (Escape) counts as a page's "cancel".
    void reject() override;

    /// The page id of dialog control `controlId`.
    int PageControlId(int controlId) const;
    /// The page made so far that holds dialog control `controlId`; null when none does.
    QWidget* PageHolding(int controlId) const;
    /// The control itself; null when no page made so far holds it.
    QWidget* Control(int controlId) const;

protected:
    /// What the sheet does after it closed through a page's "cancel".
    virtual void AfterCancel() {}

private:
    QList<record_sheet::IdPair> m_ids;
    int m_result = record_sheet::kCancelled;
    bool m_complete = true;
};

/// A record sheet that is the record dialog's view: `View` is the dialog's view interface; the
/// date control is `dateId`.
template <class View>
class RecordSheetView : public RecordSheet, public View {
public:
    RecordSheetView(QWidget* owner, std::span<const record_sheet::IdPair> ids, int dateId)
        : RecordSheet(owner, ids)
        , m_dateId(dateId)
    {
    }

    QWidget* Window() override { return this; }
    void SetControlText(int controlId, const QString& text) override
    {
        if (QWidget* page = PageHolding(controlId))
            record_dialog::SetControlText(page, PageControlId(controlId), text);
    }
    QString ControlText(int controlId) const override
    {
        const QWidget* page = PageHolding(controlId);
        return page ? record_dialog::ControlText(page, PageControlId(controlId)) : QString();
    }
    void EnableControl(int controlId, bool enable) override
    {
        if (QWidget* page = PageHolding(controlId))
            record_dialog::EnableControl(page, PageControlId(controlId), enable);
    }
    void SetChecked(int controlId, bool checked) override
    {
        if (QWidget* page = PageHolding(controlId))
            record_dialog::SetControlChecked(page, PageControlId(controlId), checked);
    }
    bool IsChecked(int controlId) const override
    {
        const QWidget* page = PageHolding(controlId);
        return page && record_dialog::IsControlChecked(page, PageControlId(controlId));
    }
    void FocusControl(int controlId) override
    {
        if (QWidget* page = PageHolding(controlId))
            record_dialog::FocusControl(page, PageControlId(controlId));
    }
    QComboBox* Combo(int controlId) override
    {
        return qobject_cast<QComboBox*>(Control(controlId));
    }
    /// A date with no page to show it yet is taken: the page shows the record's own date when
    /// it is made.
    bool SetDate(const QDate& date) override
    {
        auto* control = qobject_cast<QDateEdit*>(Control(m_dateId));
        return !control || record_dialog::SetDateControl(control, date);
    }
    QDate Date() const override
    {
        const auto* control = qobject_cast<const QDateEdit*>(Control(m_dateId));
        return control ? control->date() : QDate();
    }

private:
    int m_dateId;
};
