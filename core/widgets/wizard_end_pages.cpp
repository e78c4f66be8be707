#include "core/widgets/wizard_end_pages.h"

#include "core/widgets/window_helpers.h"
#include "platform/control_id.h"
#include "resources/ids_desktop.h"
#include "ui_completion_page.h"
#include "ui_intro_page.h"

#include <QLabel>
#include <QPixmap>

void SetProgramWizardBitmaps(PropertySheet& sheet)
{
    const auto picture = [](int bitmapId, int width, int height) {
        const QList<QPixmap> images =
            CreateImageListFromBitmap(bitmapId, width, height, 1, QColor(0, 255, 0));
        return images.isEmpty() ? QPixmap() : images.first();
    };
    sheet.SetWizardBitmaps(picture(ids::IDB_WIZARD_WATERMARK, 164, 314),
                           picture(ids::IDB_WIZARD_HEADER, 49, 49));
}

WizardEndPage::WizardEndPage(QWidget* parent, int dialogId)
    : PropertyPage(parent)
{
    SetCtlId(this, dialogId);
}

void WizardEndPage::BindTexts(QLabel* heading, QLabel* body)
{
    m_heading = heading;
    m_body = body;
    SetCtlId(heading, kHeadingId);
    SetCtlId(body, kBodyId);
}

void WizardEndPage::OnInitPage()
{
    // The owner sets the texts after construction and before it hands the page to the sheet:
    // they are in place when the wizard takes its size from its pages, so a long text does not
    // widen it later on.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
}

void WizardEndPage::OnSetActive()
{
    // A page shown without a sheet having made it takes its texts when it first shows.
    OnInitPage();
}

void WizardEndPage::OnInitDialog()
{
    if (!m_strHeading.isEmpty())
        m_heading->setText(m_strHeading);
    if (!m_strBody.isEmpty())
        m_body->setText(m_strBody);
}

CIntroPage::CIntroPage(QWidget* parent)
    : WizardEndPage(parent, kDialogId)
    , m_ui(std::make_unique<Ui::IntroPage>())
{
    m_ui->setupUi(this);
    BindTexts(m_ui->heading, m_ui->body);
}

CIntroPage::~CIntroPage() = default;

CCompletion::CCompletion(QWidget* parent)
    : WizardEndPage(parent, kDialogId)
    , m_ui(std::make_unique<Ui::CompletionPage>())
{
    m_ui->setupUi(this);
    BindTexts(m_ui->heading, m_ui->body);
}

CCompletion::~CCompletion() = default;
