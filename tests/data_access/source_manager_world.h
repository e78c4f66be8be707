/*
 * Builds managers wired to test doubles and supplies records to send through them. SetUpEngine
 * writes the locator and type of the test's database into the profile, and Started then makes a
 * manager on that same profile file and runs InitDataSrc, so the entries must be written first. A
 * ManagerWorld owns the doubles and hands each manager their addresses, so the world has to
 * outlive its managers. Managers made from one world share its profile file, vault and session
 * passwords.
 */
#pragma once

// What the data-source manager's test files share: the stored item record, the managers'
// services and profile file, and the fixture of the cases run on both engines.

#include "data_access/data_source_manager.h"
#include "data_access/record_base.h"
#include "data_access/recordset.h"
#include "platform/registry_profile.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/source_services_doubles.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace source_manager_test {

using dbtest::EngineTest;
using dbtest::MemoryVault;
using dbtest::RecordingSink;
using dbtest::ScriptedFilePrompts;
using dbtest::ScriptedPrompt;

using dbtest::kAccessType;
const QString kServerType = QStringLiteral("Microsoft SQL Server 7.x/2000");
const QString kSection = QStringLiteral("DataSources");
const QString kLocatorEntry = QStringLiteral("MasterDbLocator");
const QString kTypeEntry = QStringLiteral("MasterDbType");
const QString kRegistryKey = QStringLiteral("Quillbrook\\HourloomKQ");

// GetSchemaSize gives the number of these rows as a literal, so a column added or removed here
// needs that number changed too, and usually Store and Load as well.
const _VORECCOL kItemSchema[] = {
    {0, "FLD_GUID", VOCOL_VARCHAR, 32, false, true, false, false},
    {0, "FLD_NAME", VOCOL_VARCHAR, 64, true, false, true, false},
    {0, "FLD_COUNT", VOCOL_SMALLINT, 0, true, false, true, true},
    {0, "FLD_NOTE", VOCOL_TEXT, 0, true, false, false, false},
};

/// A small stored record: identifier, name and count.
class ItemRecord : public CVORec {
public:
    ItemRecord() = default;
    ItemRecord(const QString& id, const QString& itemName, int itemCount)
        : name(itemName)
        , count(itemCount)
    {
        SetId(id);
    }

    using CVORec::Load;

    const _VORECCOL* GetSchema() override { return kItemSchema; }
    int GetSchemaSize() override { return 4; }
    // The chain stops at the first column the set refuses, leaving the later ones unwritten, and
    // reports 0. FLD_NOTE gets a constant that Load does not read back.
    int Store(CVORecordset* set) const override
    {
        return set->SetFieldValue(QStringLiteral("FLD_GUID"), GetId()) &&
                       set->SetFieldValue(QStringLiteral("FLD_NAME"), name) &&
                       set->SetFieldValue(QStringLiteral("FLD_COUNT"), count) &&
                       set->SetFieldValue(QStringLiteral("FLD_NOTE"), QStringLiteral("n"))
                   ? 1
                   : 0;
    }
    // Only FLD_GUID is checked: without it the result is 0 and the record keeps its old values. A
    // count that does not convert to a number becomes 0. The using-declaration above keeps the
    // base class's other Load overloads visible, which this override would hide.
    int Load(CVORecordset* set) override
    {
        if (set->FindField(QStringLiteral("FLD_GUID")) < 0) {
            return 0;
        }
        SetId(set->GetFieldValueString(QStringLiteral("FLD_GUID")));
        name = set->GetFieldValueString(QStringLiteral("FLD_NAME"));
        count = set->GetFieldValue(QStringLiteral("FLD_COUNT")).toInt();
        return 1;
    }

    QString name;
    int count = 0;
};

/// A record whose reading throws.
class ThrowingRecord : public ItemRecord {
public:
    using CVORec::Load;
    // Throws before touching the set or the record, so the inherited fields stay as they were.
    int Load(CVORecordset*) override { throw std::runtime_error("broken record"); }
};

/// A record that writes a column the table does not have.
class UnstorableRecord : public ItemRecord {
public:
    // The inherited schema has no FLD_MISSING, and the set's answer is passed on directly as the
    // store status.
    int Store(CVORecordset* set) const override
    {
        return set->SetFieldValue(QStringLiteral("FLD_MISSING"), 1);
    }
};

/// Reaches the manager's statement builders.
class TestableManager : public CVOSrcMgr {
public:
    using CVOSrcMgr::BuildTblIndexSQL;
    using CVOSrcMgr::BuildTblSQL;
    using CVOSrcMgr::CVOSrcMgr;
    using CVOSrcMgr::DataSrcSetupCore;
};

/// The services and profile file of the managers a test makes.
struct ManagerWorld {
    ManagerWorld()
        : profileFile(QDir(testenv::scratchDir(QStringLiteral("profile")))
                          .filePath(QStringLiteral("registry.ini")))
    {
    }

    // The manager comes back wired but not initialised; running InitDataSrc is left to the caller,
    // as Started does.
    std::unique_ptr<CVOSrcMgr> Make(const QString& module = QStringLiteral("hourloom"))
    {
        auto manager = std::make_unique<CVOSrcMgr>(module, QStringLiteral("Hourloom Data Source"));
        manager->SetProfileFile(profileFile);
        manager->SetMessageSink(&sink);
        manager->SetPasswordVault(&vault);
        manager->SetPasswordPrompt(&prompt);
        manager->SetSessionPasswords(&session);
        manager->SetFilePrompts(&files);
        return manager;
    }

    // Builds a new object over the file on each call, so Entry does not read through one kept from
    // before a manager ran.
    RegistryProfile Profile() const
    {
        return RegistryProfile(RegistryStore(profileFile), kRegistryKey);
    }
    QString Entry(const QString& entry) const
    {
        return Profile().GetProfileString(kSection, entry);
    }
    // Returns void because ASSERT_TRUE needs that; a failure here ends this helper but not the
    // test that called it.
    void Write(const QString& entry, const QString& value)
    {
        ASSERT_TRUE(Profile().WriteProfileString(kSection, entry, value));
    }

    QString profileFile;
    RecordingSink sink;
    MemoryVault vault;
    ScriptedPrompt prompt;
    /// The passwords of one run of the program; a new one stands for the next run.
    VOSessionPasswords session;
    ScriptedFilePrompts files;
};

using Disposition = CVOSrcMgr::eActionDisposition;

class SourceManagerTest : public EngineTest {
protected:
    void SetUpEngine() override
    {
        EngineTest::SetUpEngine();
        m_text = NewLocator().GetLocator();
        m_world.Write(kLocatorEntry, m_text);
        m_world.Write(kTypeEntry, IsServer() ? kServerType : kAccessType);
    }

    /// A manager set up on the test's database.
    std::unique_ptr<CVOSrcMgr> Started()
    {
        auto manager = m_world.Make();
        Disposition disposition = CVOSrcMgr::eActionUndetermined;
        Disposition source = CVOSrcMgr::eActionUndetermined;
        // On failure the first message in the sink is printed as the reason. The manager is
        // returned even then, because this check does not stop the test.
        EXPECT_EQ(manager->InitDataSrc(disposition, source), 1)
            << (m_world.sink.messages.isEmpty()
                    ? std::string()
                    : m_world.sink.messages.constFirst().text.toStdString());
        return manager;
    }

    /// Names of the indexes on `table`, upper-cased.
    QStringList IndexNames(CVOSrcMgr& manager, const QString& table)
    {
        // PostgreSQL folds unquoted names to lower case, hence toLower, and names its primary key
        // indexes with a pkey ending, which the filter drops. In SQLite, automatic indexes have no
        // sql text, so the NULL test leaves them out.
        const QString sql =
            IsServer() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = '%1' "
                                        "AND indexname NOT LIKE '%%pkey' ORDER BY indexname")
                             .arg(table.toLower())
                       : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                        "tbl_name = '%1' AND sql IS NOT NULL ORDER BY name")
                             .arg(table);
        EXPECT_EQ(manager.Query(sql, 0), 1) << manager.GetLastErrorInfo().toStdString();
        QStringList names;
        while (!manager.IsEOF()) {
            // Upper-casing undoes the folding, so both engines can be compared with one list of
            // names.
            names.append(manager.GetActiveSet()->GetFieldValueString(0).toUpper());
            manager.MoveNext();
        }
        return names;
    }

    // Gives one text per row, ordered by identifier: id A1, name Bolt and count 3 become
    // "A1=Bolt/3".
    QStringList ReadAll(CVOSrcMgr& manager)
    {
        EXPECT_EQ(manager.Query(QStringLiteral("SELECT * FROM ITEMS ORDER BY FLD_GUID"), 0), 1)
            << manager.GetLastErrorInfo().toStdString();
        QStringList rows;
        ItemRecord record;
        int got = 0;
        // Fetches one record per call into the same object and stops on a failed status or when no
        // record was delivered.
        while (manager.GetQueryRecord(record, got, 1) == 1 && got == 1) {
            rows.append(
                QStringLiteral("%1=%2/%3").arg(record.GetId(), record.name).arg(record.count));
        }
        return rows;
    }

    ManagerWorld m_world;
    QString m_text;
};

} // namespace source_manager_test
