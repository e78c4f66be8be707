/*
 * Builds record pages from dialog templates and runs them as one sheet. AddRecordPage only
 * registers a factory, so all pages have to be added before Run, and a control can be found only
 * once its page exists. The steps given for a page run as it is activated and left, while m_result
 * carries the outcome from whoever sets it back to Run. Lookups translate the dialog's id first
 * and then search the pages in order.
 */
#include "entry/shared/record_sheet.h"

#include "core/values/resource_strings.h"
#include "core/widgets/device_input.h"
#include "core/widgets/edit_menu.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "resources/resource_module.h"
#include "resources/string_ids.h"

#include <QPushButton>

#include <algorithm>

namespace {

const DialogTemplateResource* PageTemplate(int templateId)
{
    const ResourceModule* module = GetResourceModule();
    return module ? module->LoadDialog(templateId) : nullptr;
}

} // namespace

// ---- page --------------------------------------------------------------------------------------

RecordSheetPage::RecordSheetPage(const DialogTemplateResource& page, bool editMenu, Steps steps,
                                 QWidget* parent)
    : PropertyPage(parent)
    , m_templateId(page.id)
    , m_steps(std::move(steps))
{
    setObjectName(QString::number(page.id));
    BuildTemplateControls(page, this);
    // The pages share the client area with the tabs below them: a control drawn down to the
    // template's bottom (the note) ends above the tabs.
    const int height = kDeviceClientArea.height() - kDeviceTabHeight;
    // Only direct children are taken, since their geometry is in page coordinates; nested widgets
    // are placed relative to their own parent.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect place = child->geometry();
        // QRect::bottom() is the last row inside the rectangle. With a height of 300 the last free
        // row is 299, so a control reaching row 300 or beyond is shortened to 299 while its top
        // stays put.
        if (place.bottom() >= height) {
            place.setBottom(height - 1);
            child->setGeometry(place);
        }
    }
    if (editMenu) {
        m_editMenu = new CEditMenuHook(this);
        m_editMenu->Attach(this);
    }
    InstallComboFocusFont(this);
}

RecordSheetPage::~RecordSheetPage()
{
    // The hook is detached while the page's controls still exist; the base class destructor
    // deletes them afterwards.
    if (m_editMenu)
        m_editMenu->Detach();
    HideInputPanel();
}

void RecordSheetPage::OnSetActive()
{
    if (!m_setUp) {
        // Set before the step runs, so that a nested activation during set-up counts as a later
        // showing and does not start set-up twice.
        m_setUp = true;
        if (m_steps.setUp)
            m_steps.setUp(*this);
    } else if (m_steps.shownAgain) {
        m_steps.shownAgain();
    }
}

bool RecordSheetPage::OnKillActive()
{
    if (m_steps.leave)
        m_steps.leave();
    return true;
}

// ---- sheet -------------------------------------------------------------------------------------

RecordSheet::RecordSheet(QWidget* owner, std::span<const record_sheet::IdPair> ids)
    : PropertySheet(owner, GetResString(ids::IDS_OPTIONS), Style::Device)
    , m_ids(ids.begin(), ids.end())
{
}

bool RecordSheet::AddRecordPage(int templateId, quint32 titleId, bool editMenu,
                                RecordSheetPage::Steps steps)
{
    const DialogTemplateResource* page = PageTemplate(templateId);
    if (!page) {
        // Nothing sets this back to true, so a single missing template makes Run return cancelled
        // without showing the pages that were added.
        m_complete = false;
        return false;
    }
    // The factory runs later than this call, so it holds copies of the steps and the flag. The
    // template is held by pointer and must outlive the making of the page.
    AddPage(GetResString(titleId), [this, page, editMenu, steps](QWidget* parent) {
        auto* made = new RecordSheetPage(*page, editMenu, steps, parent);
        if (auto* cancel = FindCtl<QPushButton>(made, record_sheet::kCancelButton))
            QObject::connect(cancel, &QPushButton::clicked, this, [this] { CancelFromPage(); });
        return made;
    });
    return true;
}

int RecordSheet::Run()
{
    if (!m_complete || PageCount() == 0)
        return record_sheet::kCancelled;
    SetStartPage(0);
    DoModal();
    return m_result;
}

void RecordSheet::CancelFromPage()
{
    // The result has to be in place before PressOk, because Run returns m_result once the sheet
    // has closed.
    m_result = record_sheet::kCancelled;
    PressOk();
    AfterCancel();
}

void RecordSheet::reject()
{
    CancelFromPage();
}

int RecordSheet::PageControlId(int controlId) const
{
    const auto pair = std::find_if(m_ids.begin(), m_ids.end(), [controlId](const auto& entry) {
        return entry.dialogId == controlId;
    });
    // An id without a pair is the same in both places. With the pair {10, 25}, 10 gives 25 and 11
    // stays 11.
    return pair == m_ids.end() ? controlId : pair->pageId;
}

QWidget* RecordSheet::PageHolding(int controlId) const
{
    const int id = PageControlId(controlId);
    for (int index = 0; index < PageCount(); ++index) {
        // Page() may give null for a page not made yet. If several pages hold the id, the one with
        // the lowest index wins.
        QWidget* page = Page(index);
        if (page && FindCtl(page, id))
            return page;
    }
    return nullptr;
}

QWidget* RecordSheet::Control(int controlId) const
{
    QWidget* page = PageHolding(controlId);
    return page ? FindCtl(page, PageControlId(controlId)) : nullptr;
}
