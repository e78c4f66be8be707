/*
 * Ties the widgets of the page to the data rules through one plain state object. The widgets come
 * either from a handheld template, looked up by control number, or from the generated form. A
 * click copies the widgets into the state, runs one rule on it and shows the result. Activating
 * the page fills the state from the definition, and leaving or applying it writes the state back.
 */
#include "reporting/options/report_data_page.h"

#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "ui_report_data_page.h"

#include <QSignalBlocker>

namespace {

/// Sets a radio button without the group unchecking the others, so none may be checked.
void SetRadio(QRadioButton* radio, bool checked)
{
    // Qt ignores an attempt to uncheck the checked button of an exclusive group, so exclusivity
    // has to be off before setChecked and back on afterwards for the user's clicks.
    radio->setAutoExclusive(false);
    radio->setChecked(checked);
    radio->setAutoExclusive(true);
}

} // namespace

CSumRptDataDlg::CSumRptDataDlg(QWidget* parent, ReportDefinition& definition)
    : PropertyPage(parent)
    , m_ui(std::make_unique<Ui::ReportDataPage>())
    , m_rules(definition)
{
    // setupUi does not run in this branch, so the pointers are filled by hand. The numbers belong
    // to the template: 1021 is the check box here but the saved-search list in DataPageControls.
    if (BuildHandheldPage(kHandheldDialogId, this)) {
        m_ui->checkedRadio = FindCtl<QRadioButton>(this, 113);
        m_ui->viewRadio = FindCtl<QRadioButton>(this, 114);
        m_ui->queryRadio = FindCtl<QRadioButton>(this, 115);
        m_ui->useSavedCheck = FindCtl<QCheckBox>(this, 1021);
        m_ui->savedCombo = FindCtl<QComboBox>(this, 1004);
    } else {
        m_ui->setupUi(this);
        SetCtlId(this, DataPageControls::kDialogId);
        SetCtlId(m_ui->checkedRadio, DataPageControls::kCheckedId);
        SetCtlId(m_ui->viewRadio, DataPageControls::kViewId);
        SetCtlId(m_ui->queryRadio, DataPageControls::kQueryId);
        SetCtlId(m_ui->useSavedCheck, DataPageControls::kUseSavedId);
        SetCtlId(m_ui->savedCombo, DataPageControls::kSavedListId);
    }

    // The connections use clicked, which setChecked does not emit, so Present can set the buttons
    // without running a rule again.
    connect(m_ui->queryRadio, &QRadioButton::clicked, this,
            [this] { Act([this](DataPageControls& c) { m_rules.OnQueryClick(c); }); });
    for (QRadioButton* radio : {m_ui->checkedRadio, m_ui->viewRadio})
        connect(radio, &QRadioButton::clicked, this,
                [this] { Act(&DataPageRules::OnCheckedOrViewClick); });
    connect(m_ui->useSavedCheck, &QCheckBox::clicked, this,
            [this] { Act(&DataPageRules::OnUseSavedSearchClick); });
}

CSumRptDataDlg::~CSumRptDataDlg() = default;

void CSumRptDataDlg::OnSetActive()
{
    m_rules.ShowData(m_controls);
    Present();
}

bool CSumRptDataDlg::OnKillActive()
{
    Collect();
    m_rules.ReadData(m_controls);
    return true;
}

bool CSumRptDataDlg::OnApply()
{
    return OnKillActive();
}

template <typename Rule>
void CSumRptDataDlg::Act(Rule rule)
{
    Collect();
    rule(m_controls);
    Present();
}

void CSumRptDataDlg::Collect()
{
    // Copies only what the user can change; the names and the enabled flags keep the values the
    // rules gave them.
    m_controls.checkedRecords = m_ui->checkedRadio->isChecked();
    m_controls.viewRecords = m_ui->viewRadio->isChecked();
    m_controls.query = m_ui->queryRadio->isChecked();
    m_controls.useSaved = m_ui->useSavedCheck->isChecked();
    m_controls.selected = m_ui->savedCombo->currentIndex();
}

void CSumRptDataDlg::Present()
{
    SetRadio(m_ui->checkedRadio, m_controls.checkedRecords);
    SetRadio(m_ui->viewRadio, m_controls.viewRecords);
    SetRadio(m_ui->queryRadio, m_controls.query);
    m_ui->useSavedCheck->setChecked(m_controls.useSaved);
    m_ui->useSavedCheck->setEnabled(m_controls.useSavedEnabled);
    QComboBox* list = m_ui->savedCombo;
    const QSignalBlocker quiet(list);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    // The entries are replaced only when their texts differ, so an ordinary click does not rebuild
    // the list.
    if (shown != m_controls.names) {
        list->clear();
        list->addItems(m_controls.names);
    }
    // Comes after the refill because clearing the list loses its current index; -1 shows no
    // selection.
    list->setCurrentIndex(m_controls.selected);
    list->setEnabled(m_controls.listEnabled);
}
