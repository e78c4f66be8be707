#pragma once

// The first and the last page of the program's wizards. Each shows a heading and a body text,
// taken from its form unless the owner gives its own before the sheet shows the page; the
// content pages between them do the work.

#include "core/widgets/property_sheet.h"

#include <QString>

#include <memory>

class QLabel;

namespace Ui {
class IntroPage;
class CompletionPage;
} // namespace Ui

class WizardEndPage : public PropertyPage {
public:
    static constexpr int kHeadingId = 1045;
    static constexpr int kBodyId = 1046;

    /// Set by the owner before the sheet makes the page (or, for a page made alone, before it
    /// is first shown); an empty text keeps the form's own.
    QString m_strHeading;
    QString m_strBody;

    void OnInitPage() override;
    void OnSetActive() override;

protected:
    WizardEndPage(QWidget* parent, int dialogId);
    void BindTexts(QLabel* heading, QLabel* body);

private:
    void OnInitDialog();

    QLabel* m_heading = nullptr;
    QLabel* m_body = nullptr;
    bool m_initialised = false;
};

/// The first page: the wizard offers Next only.
class CIntroPage : public WizardEndPage {
public:
    static constexpr int kDialogId = 277;
    explicit CIntroPage(QWidget* parent);
    ~CIntroPage() override;

private:
    std::unique_ptr<Ui::IntroPage> m_ui;
};

/// Gives a wizard the program's pictures: the watermark (bitmap 182) beside its first and last
/// page and the header picture (bitmap 181). A picture that cannot be loaded is left out.
void SetProgramWizardBitmaps(PropertySheet& sheet);

/// The last page: the wizard offers Back and Finish.
class CCompletion : public WizardEndPage {
public:
    static constexpr int kDialogId = 278;
    explicit CCompletion(QWidget* parent);
    ~CCompletion() override;

private:
    std::unique_ptr<Ui::CompletionPage> m_ui;
};
