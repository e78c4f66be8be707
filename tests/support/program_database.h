#pragma once

// A data-source manager started on a new database of the test's engine, with the tables the
// test names created from their records' schemas, and installed as the program's manager.

#include "core/document/document.h"
#include "core/document/update_hints.h"
#include "core/records/data_source_mixin.h"
#include "data_access/data_source_manager.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/hint_log.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/source_services_doubles.h"

#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/// Writes the records into the program's table of a kind, in one editable set.
void InsertRows(CVOSrcMgr& manager, int kind, const std::vector<CVORec*>& records);

class ProgramDatabaseTest : public dbtest::EngineTest {
protected:
    /// Starts the manager and creates the tables of `tableKinds` (time, expense, their
    /// archives, pulldown items, dependencies). Check HasFatalFailure() after it.
    void StartProgramDatabase(std::initializer_list<int> tableKinds);
    void TearDown() override;
    /// The identifiers of the rows of a time or expense table kind (0-3), sorted.
    QStringList TableIds(int tableKind);

    dbtest::RecordingSink m_sink;
    dbtest::MemoryVault m_vault;
    std::unique_ptr<CVOSrcMgr> m_manager;
    std::optional<testsupport::ScopedSlot<&SetAppDataSrcMgr>> m_installed;
};

/// A started manager with the four record tables, installed as the program's, and a document
/// that reports to a hint log. The record kind and set go back to time and active afterwards.
class ProgramDocumentTest : public ProgramDatabaseTest {
protected:
    void SetUpEngine() override;
    void TearDown() override;

    HintLog m_hints;
    CHourloomDoc m_doc;
};
