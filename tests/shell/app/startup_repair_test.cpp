// Starting over damaged stored state: a pulldown row that cannot be read, and a day-view control
// registration that leads nowhere or cannot be read or written.

#include "tests/shell/startup_fixture.h"

#include "core/pulldowns/pulldown_cache.h"
#include "day_control/com/class_registry.h"
#include "day_control/com/registry_class_root.h"
#include "day_control/slatecal_interfaces.h"
#include "shell/panes/day_view_pane.h"
#include "tests/support/qt_print.h"

#include <QDockWidget>
#include <QFileInfo>

namespace {

using StartupRepair = StartupTest;

/// Identifier and data of every stored dependency row.
QMap<QString, QString> DependencyRows(CHourloomApp& app)
{
    // The map is ordered by identifier, so two readings compare equal whatever order the query
    // returns the rows in.
    QMap<QString, QString> rows;
    CVOSrcMgr& manager = app.GetDataSrcMgr();
    // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that returns
    // void.
    EXPECT_EQ(manager.Query(QStringLiteral("SELECT * FROM HLM_DEP_HOURLOOM"), 0), 1);
    for (CVORecordset* set = manager.GetActiveSet(); set && !set->IsEOF(); set->MoveNext()) {
        const QString id = set->GetFieldValueString(QStringLiteral("FLD_GUID"));
        rows.insert(id, set->GetFieldValueString(QStringLiteral("FLD_DATA")));
    }
    return rows;
}

// A tree that could not be read in full must not be saved over the good one in the store. The test
// saves a tree of one item, damages that item's own row, starts again and compares the stored rows
// with a copy taken before the damage.
TEST_F(StartupRepair, UnreadablePulldownRowFailsTheLoadAndLeavesTheStoredTreeIntact)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    PulldownInfoCache* cache = app->GetPulldownCache();
    ASSERT_TRUE(cache->AddItem(QStringLiteral("Acme"), 16, false));
    const PulldownItemPtr client = cache->FindItemByText(16, QStringLiteral("Acme"));
    ASSERT_NE(client, nullptr);
    CPRecordTree& tree = cache->GetTree(PulldownInfoCache::kTimeSeries);
    CCTreeNode* node = tree.NewNode();
    // The link is made by hand in both directions, the parent in the node and the first child in
    // the root.
    node->data = client.get();
    node->pParent = tree.GetRoot();
    tree.GetRoot()->pFirstChild = node;
    ASSERT_TRUE(cache->SaveDependencyTree(PulldownInfoCache::kTimeSeries));
    const QMap<QString, QString> stored = DependencyRows(*app);
    ASSERT_EQ(stored.size(), 2); // the index and one chunk
    // A list id the item cannot be read with.
    ASSERT_EQ(app->GetDataSrcMgr().Query(
                  QStringLiteral("UPDATE HLM_CFG_HOURLOOM SET FLD_PULLDOWN_ID = 'damaged' "
                                 "WHERE FLD_GUID = ?"),
                  1, {client->GetId()}),
              1);
    Close(app);

    // Every message is answered with its default button, as a user pressing Enter.
    app = Start();
    ASSERT_NE(app, nullptr);
    // The damage has to be reported by some message, but none of them may carry the data
    // corruption caption.
    ASSERT_FALSE(m_messages.Requests().isEmpty()) << "the unreadable row is not reported";
    for (const MessageRequest& request : m_messages.Requests())
        EXPECT_NE(request.caption, GetResString(ids::IDS_DATA_CORRUPTION))
            << request.text.toStdString();
    cache = app->GetPulldownCache();
    EXPECT_TRUE(cache->IsTreeLoadFailed(PulldownInfoCache::kTimeSeries));
    // Only the time tree was saved above, yet the one unreadable item marks both trees as failed.
    EXPECT_TRUE(cache->IsTreeLoadFailed(PulldownInfoCache::kExpenseSeries));
    // The refused save is checked against the store as well: identifiers and data must be the same
    // as before, not just the number of rows.
    EXPECT_FALSE(cache->SaveDependencyTree(PulldownInfoCache::kTimeSeries));
    EXPECT_EQ(DependencyRows(*app), stored);
    Close(app);
}

const QString kServerKey =
    QStringLiteral("CLSID\\{84BCED5A-9A7C-4C67-8CB6-B7498A753FCB}\\InprocServer32");

QString ProgramControl()
{
    // The canonical path resolves links and relative parts, so two spellings of one file compare
    // equal. It is empty when the file does not exist.
    return QFileInfo(QDir(ProgramPluginFolder()).filePath(QStringLiteral("Slatecal.so")))
        .canonicalFilePath();
}

QString RegisteredControl()
{
    // A missing value gives an empty string, as does a path to a file that does not exist.
    const auto path = RegistryClassRoot(CHourloomApp::ClassRegistryFile()).Value(kServerKey, {});
    return path ? QFileInfo(*path).canonicalFilePath() : QString();
}

bool HasControl(const CHourloomApp& app)
{
    // The cast gives null when the dock holds another kind of widget, so that counts as having no
    // control.
    const auto* pane = qobject_cast<CSlatecalPane*>(app.GetMainFrame()->DayViewPane()->widget());
    return pane && pane->Calendar();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not create its folder, so the folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST_F(StartupRepair, ControlRegistrationLeadingNowhereIsRegisteredAgain)
{
    const QString foreign = QDir(testenv::scratchDir("foreign")).filePath("Slatecal.so");
    WriteFile(foreign, "not a plugin");
    // The foreign file has the right name but is no plugin, and the relative path has the right
    // name but no folder; neither may be accepted for its name alone.
    const struct {
        const char* what;
        QString server;
    } cases[] = {
        {"missing file", QDir(ProgramPluginFolder()).filePath(QStringLiteral("Gone.so"))},
        {"foreign file", foreign},
        {"relative path", QStringLiteral("Slatecal.so")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The round before leaves a good registration behind, so each case starts from a file that
        // holds nothing but its bad path.
        QFile::remove(CHourloomApp::ClassRegistryFile());
        ASSERT_TRUE(RegistryClassRoot(CHourloomApp::ClassRegistryFile())
                        .SetValue(kServerKey, QString(), test.server));
        auto app = Start();
        ASSERT_NE(app, nullptr);
        // The streamed text is evaluated only when the check fails, so first() is not called on an
        // empty list.
        EXPECT_TRUE(m_messages.Requests().isEmpty())
            << m_messages.Requests().first().text.toStdString();
        EXPECT_TRUE(HasControl(*app));
        // The control being shown is not enough: the file itself must name the program's own
        // plugin again.
        EXPECT_EQ(RegisteredControl(), ProgramControl());
        Close(app);
    }
}

TEST_F(StartupRepair, DamagedRegistrationFileIsRegisteredAgain)
{
    // This start writes a genuine registration, which is then damaged.
    auto app = Start();
    ASSERT_NE(app, nullptr);
    Close(app);
    // Cut short inside the server's path, with noise after it.
    const QString file = CHourloomApp::ClassRegistryFile();
    QFile registration(file);
    ASSERT_TRUE(registration.open(QIODevice::ReadOnly));
    QByteArray bytes = registration.readAll();
    registration.close();
    const qsizetype cut = bytes.indexOf("/plugins/Slatecal.so");
    ASSERT_GT(cut, 0);
    // Five characters of the match are kept, so the path ends in "/plug". The check above also
    // catches the -1 of a text that was not found.
    bytes.truncate(cut + 5);
    bytes.append("\n\x01\xff[root.clsid\n=");
    WriteFile(file, bytes);

    app = Start();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(m_messages.Requests().isEmpty())
        << m_messages.Requests().first().text.toStdString();
    EXPECT_TRUE(HasControl(*app));
    EXPECT_EQ(RegisteredControl(), ProgramControl());
    Close(app);
}

TEST_F(StartupRepair, RegistrationThatCannotBeWrittenStillGivesTheControl)
{
    // A folder where the registration file belongs: nothing can be read from or written to it.
    const QString file = CHourloomApp::ClassRegistryFile();
    ASSERT_TRUE(QDir().mkpath(file));
    // Nothing can be stored, so the second start finds no registration either and must get its
    // control without one, again with no message.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        auto app = Start();
        ASSERT_NE(app, nullptr);
        EXPECT_TRUE(m_messages.Requests().isEmpty())
            << m_messages.Requests().first().text.toStdString();
        EXPECT_TRUE(HasControl(*app));
        Close(app);
    }
    // The folder must still be there; the program may not clear it away to make room for its file.
    EXPECT_TRUE(QFileInfo(file).isDir());
}

} // namespace
