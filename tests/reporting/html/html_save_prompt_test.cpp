/*
 * Checks how AskHtmlSaveFile builds its question and hands back the answer. A scripted prompt
 * takes the place of the real dialog, and a plain widget that of the main window, so the filter,
 * extension and owner can be compared without any user.
 */
#include "core/widgets/app_window.h"
#include "reporting/html/html_save_prompt.h"
#include "tests/support/scoped_slot.h"

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

/// Answers the save prompt as scripted and records what it was asked.
class ScriptedSavePrompt final : public SaveFilePrompt {
public:
    ScriptedSavePrompt() = default;
    ScriptedSavePrompt(const ScriptedSavePrompt&) = delete;
    ScriptedSavePrompt& operator=(const ScriptedSavePrompt&) = delete;

    std::optional<QString> AskSaveFileName(QWidget* owner, const QString& filter,
                                           const QString& defaultExtension,
                                           const QString& folder) override
    {
        askedFolder = folder;
        askedOwner = owner;
        askedFilter = filter;
        askedExtension = defaultExtension;
        return answer;
    }

    std::optional<QString> answer;
    QWidget* askedOwner = nullptr;
    QString askedFilter;
    QString askedExtension;
    QString askedFolder;

private:
    // Registers this very object, which is why copying is deleted. As the last member it is
    // destroyed first, before the answer and the recorded values go away.
    testsupport::ScopedSlot<&SetSaveFilePrompt> m_installed{this};
};

TEST(HtmlSavePrompt, OffersOneFilterAndGivesTheChosenPath)
{
    QWidget mainWindow;
    const testsupport::ScopedSlot<&SetMainWnd, &GetMainWnd> installed(&mainWindow);
    ScriptedSavePrompt prompt;
    prompt.answer = QStringLiteral("/home/user/report.htm");
    QString path = QStringLiteral("stale");
    EXPECT_TRUE(AskHtmlSaveFile(path, QStringLiteral("HTML Documents"), QStringLiteral("htm")));
    EXPECT_EQ(path, QStringLiteral("/home/user/report.htm"));
    EXPECT_EQ(prompt.askedFilter, QStringLiteral("HTML Documents (*.htm)"));
    EXPECT_EQ(prompt.askedExtension, QStringLiteral("htm"));
    EXPECT_EQ(prompt.askedOwner, &mainWindow);

    // An unset answer stands for a cancelled dialog. The path must then be emptied, although it
    // still holds the name from the successful call.
    prompt.answer.reset();
    EXPECT_FALSE(AskHtmlSaveFile(path, QStringLiteral("HTML Documents"), QStringLiteral("htm")));
    EXPECT_TRUE(path.isEmpty());
}

} // namespace
