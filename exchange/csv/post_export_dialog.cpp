/*
 * Shows the choice of what to do with exported records and leaves the answer in m_nAction. The
 * constructor builds either the handheld's form or the regular one and gives both the same control
 * ids, so the later code finds a radio button by id and needs no knowledge of the form. Clicks
 * pass through Choose into the PostExportChoice, and ShowChoice paints the buttons from it. Every
 * way of closing ends in done, which fixes the final action.
 */
#include "exchange/csv/post_export_dialog.h"

#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"

#include "ui_post_export_dialog.h"

#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <iterator>

namespace {

/// The text of each action's radio button.
constexpr int kActionTexts[] = {ids::IDS_DO_NOTHING, ids::IDS_DELETE_PROCESSED_RECORDS,
                                ids::IDS_MARK_PROCESSED_RECORDS_AS_EXPORTED,
                                ids::IDS_MOVE_PROCESSED_RECORDS_TO_ARCHIVE,
                                ids::IDS_MARK_AND_MOVE_PROCESSED_RECORDS};
// Texts, handlers and radio pointers are all matched to kActions by position. This catches a
// missing text, but not two texts in the wrong order.
static_assert(std::size(kActionTexts) == PostExportChoice::kActions.size());

} // namespace

CPostExportDlg::CPostExportDlg(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CPostExportDlg>())
    , m_choice(g_nRecordSet == kRecordSetArchive)
{
    using Handler = void (CPostExportDlg::*)();
    // Same order as kActions, because the connecting loop below pairs button i with handler i.
    constexpr Handler kHandlers[] = {
        &CPostExportDlg::OnActionNothing, &CPostExportDlg::OnActionDelete,
        &CPostExportDlg::OnActionMarkExported, &CPostExportDlg::OnActionMoveToArchive,
        &CPostExportDlg::OnActionMarkAndMove};
    std::array<QRadioButton*, PostExportChoice::kActions.size()> radios{};
    if (QWidget* form = BuildHandheldDialog(kDialogId, this)) {
        // The handheld's form: its template's texts, its three radios, and "ok" in its title
        // strip; closing it is the Cancel.
        for (std::size_t i = 0; i < radios.size(); ++i) {
            const int id = PostExportChoice::RadioId(PostExportChoice::kActions[i]);
            // An action without a button stays null here, and the connecting loop passes over it.
            radios[i] = id == 0 ? nullptr : FindCtl<QRadioButton>(form, id);
        }
    } else {
        m_ui->setupUi(this);
        setWindowTitle(GetResString(ids::IDS_POST_EXPORT_PROCESSING));
        m_ui->firstLine->setText(GetResString(ids::IDS_EXPORT_OPERATION_COMPLETE_WHAT));
        m_ui->secondLine->setText(GetResString(ids::IDS_WANT_TO_DO_WITH_PROCESSED));
        SetCtlId(m_ui->buttons->button(QDialogButtonBox::Ok), Ok);
        SetCtlId(m_ui->buttons->button(QDialogButtonBox::Cancel), Cancel);
        connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        radios = {m_ui->actionNothing, m_ui->actionDelete, m_ui->actionMarkExported,
                  m_ui->actionMoveToArchive, m_ui->actionMarkAndMove};
        for (std::size_t i = 0; i < radios.size(); ++i) {
            // The handheld's radios have ids of their own; it has none for the moves.
            const int id = PostExportChoice::RadioId(PostExportChoice::kActions[i]);
            if (id == 0) {
                radios[i]->hide();
                radios[i] = nullptr;
                continue;
            }
            SetCtlId(radios[i], id);
            radios[i]->setText(GetResString(kActionTexts[i]));
        }
    }
    for (std::size_t i = 0; i < radios.size(); ++i) {
        // Only the user's clicks choose; checking a button from code emits no click.
        if (radios[i])
            connect(radios[i], &QRadioButton::clicked, this, kHandlers[i]);
    }
}

CPostExportDlg::~CPostExportDlg() = default;

int CPostExportDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? Ok : Cancel;
}

bool CPostExportDlg::OnInitDialog()
{
    // Read afresh on each run, so a choice abandoned with Cancel in an earlier run is forgotten
    // and a change of record set since construction counts.
    m_choice = PostExportChoice(g_nRecordSet == kRecordSetArchive);
    m_nAction = static_cast<int>(m_choice.Action());
    ShowChoice();
    return true;
}

// Accept, reject and closing the window all arrive here, which makes it the one place that saves
// the choice and settles the result.
void CPostExportDlg::done(int result)
{
    const bool accepted = result == QDialog::Accepted;
    if (accepted) {
        m_choice.Store();
    }
    // Set before the base class ends the modal loop and emits its signals, so whoever reacts to
    // the closing reads the final value. After Cancel with Delete selected, m_nAction goes from 2
    // back to 1.
    m_nAction = static_cast<int>(m_choice.ActionOnClose(accepted));
    QDialog::done(result);
}

void CPostExportDlg::OnActionNothing()
{
    Choose(PostExportAction::Nothing);
}

void CPostExportDlg::OnActionDelete()
{
    Choose(PostExportAction::Delete);
}

void CPostExportDlg::OnActionMarkExported()
{
    Choose(PostExportAction::MarkExported);
}

void CPostExportDlg::OnActionMoveToArchive()
{
    Choose(PostExportAction::MoveToArchive);
}

void CPostExportDlg::OnActionMarkAndMove()
{
    Choose(PostExportAction::MarkAndMove);
}

void CPostExportDlg::Choose(PostExportAction action)
{
    // A refused action leaves the choice as it was; the two lines after this then put the old
    // selection back on the screen.
    m_choice.Choose(action);
    m_nAction = static_cast<int>(m_choice.Action());
    ShowChoice();
}

void CPostExportDlg::ShowChoice()
{
    for (const PostExportAction action : PostExportChoice::kActions) {
        const int id = PostExportChoice::RadioId(action);
        if (id == 0) {
            continue;
        }
        auto* radio = FindCtl<QRadioButton>(this, id);
        // With the archive set shown, the move buttons stay visible but disabled; on the handheld
        // they have no id and were passed over above.
        radio->setEnabled(m_choice.IsOffered(action));
        radio->setChecked(action == m_choice.Action());
    }
}

int RunPostExportDialog()
{
    // The dialog's OK or Cancel result is not needed, since m_nAction already holds "do nothing"
    // after a Cancel.
    CPostExportDlg dialog;
    dialog.DoModal();
    return dialog.m_nAction;
}

#include "moc_post_export_dialog.cpp"
