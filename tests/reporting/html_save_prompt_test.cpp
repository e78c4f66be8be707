/*
 * Checks how AskHtmlSaveFile turns the save prompt's answer into a path and a result, without a
 * real dialog. The scripted prompt installs itself for its own lifetime, records the owner, filter
 * and extension it is asked with, and hands back whatever answer the test has set.
 */
#include "core/app_window.h"
#include "reporting/html_save_prompt.h"

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

/// Answers the save prompt as scripted and records what it was asked.
class ScriptedSavePrompt final : public SaveFilePrompt {
public:
    // SetSaveFilePrompt returns the prompt it replaces, which the destructor puts back. Copying is
    // deleted because a copy would restore it a second time.
    ScriptedSavePrompt() { m_previous = SetSaveFilePrompt(this); }
    ~ScriptedSavePrompt() override { SetSaveFilePrompt(m_previous); }
    ScriptedSavePrompt(const ScriptedSavePrompt&) = delete;
    ScriptedSavePrompt& operator=(const ScriptedSavePrompt&) = delete;

    std::optional<QString> AskSaveFileName(QWidget* owner, const QString& filter,
                                           const QString& defaultExtension) override
    {
        askedOwner = owner;
        askedFilter = filter;
        askedExtension = defaultExtension;
        return answer;
    }

    std::optional<QString> answer;
    QWidget* askedOwner = nullptr;
    QString askedFilter;
    QString askedExtension;

private:
    SaveFilePrompt* m_previous = nullptr;
};

TEST(HtmlSavePrompt, OffersOneFilterAndGivesTheChosenPath)
{
    QWidget mainWindow;
    SetMainWnd(&mainWindow);
    ScriptedSavePrompt prompt;
    prompt.answer = QStringLiteral("/home/user/report.htm");
    // The stale text shows that both outcomes overwrite the path: a chosen name replaces it, and
    // no answer empties it.
    QString path = QStringLiteral("stale");
    EXPECT_TRUE(AskHtmlSaveFile(path, QStringLiteral("HTML Documents"), QStringLiteral("htm")));
    EXPECT_EQ(path, QStringLiteral("/home/user/report.htm"));
    EXPECT_EQ(prompt.askedFilter, QStringLiteral("HTML Documents (*.htm)"));
    EXPECT_EQ(prompt.askedExtension, QStringLiteral("htm"));
    EXPECT_EQ(prompt.askedOwner, &mainWindow);

    prompt.answer.reset();
    EXPECT_FALSE(AskHtmlSaveFile(path, QStringLiteral("HTML Documents"), QStringLiteral("htm")));
    EXPECT_TRUE(path.isEmpty());
    SetMainWnd(nullptr);
}

} // namespace
