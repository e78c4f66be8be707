#pragma once

// The fixture of the pulldown cache's cases on both engines: a started manager with the pulldown,
// dependency, time and expense tables, installed as the program's.

#include "core/pulldowns/pulldown_cache.h"
#include "core/records/data_source_mixin.h"
#include "core/records/dependency_record.h"
#include "core/records/table_names.h"
#include "data_access/data_source_manager.h"
#include "data_access/recordset.h"
#include "tests/core/test_locales.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/program_database.h"
#include "tests/support/recording_message_service.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace pulldown_cache_test {

using dbtest::EngineTest;

class PulldownCacheDb : public ProgramDatabaseTest {
protected:
    void SetUpEngine() override
    {
        EngineTest::SetUpEngine();
        StartProgramDatabase({table_names::kPulldownItems, table_names::kDependencies,
                              table_names::kTime, table_names::kExpense});
        if (HasFatalFailure()) {
            return;
        }
    }

    void TearDown() override { ProgramDatabaseTest::TearDown(); }

    /// Adds a text item through the cache; its identifier.
    QString Add(PulldownInfoCache& cache, int listId, const QString& text)
    {
        EXPECT_TRUE(cache.AddItem(text, listId, false)) << text.toStdString();
        const PulldownItemPtr item = cache.FindItemByText(listId, text);
        return item ? item->GetId() : QString();
    }

    /// A fresh cache loaded from the database.
    std::unique_ptr<PulldownInfoCache> Loaded()
    {
        auto cache = std::make_unique<PulldownInfoCache>();
        cache->ResetLists();
        EXPECT_TRUE(cache->Init());
        return cache;
    }

    /// Identifier and data text of every dependency row of a series.
    QMap<QString, QString> DependencyRows(int series)
    {
        QMap<QString, QString> rows;
        EXPECT_EQ(m_manager->Query("SELECT * FROM " + table_names::MakeTableName(6) +
                                       " WHERE FLD_SERIES_TYPE = ?",
                                   0, {series}),
                  1);
        CVORecordset* set = m_manager->GetActiveSet();
        while (!set->IsEOF()) {
            // A value read is valid until the next read: copy each.
            const QString id = set->GetFieldValueString(QStringLiteral("FLD_GUID"));
            const QString data = set->GetFieldValueString(QStringLiteral("FLD_DATA"));
            rows.insert(id, data);
            set->MoveNext();
        }
        return rows;
    }

    void Execute(const QString& sql, const QVariantList& values)
    {
        ASSERT_EQ(m_manager->Query(sql, 1, values), 1)
            << m_manager->GetLastErrorInfo().toStdString();
    }

    /// Adds a dependency record as the program writes it.
    void AddDependency(const QString& id, int series, const QByteArray& data, int compression)
    {
        CDRecord record;
        record.SetId(id);
        record.SetSeriesType(series);
        record.SetCompression(compression);
        record.SetData(data);
        CDataSrcObj writer;
        ASSERT_EQ(writer.AddRecord(record, 0), 1);
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (const auto& request : m_messages.Requests()) {
            captions << request.caption;
        }
        return captions;
    }

    testlocale::ScopedLocale m_locale{testlocale::UnitedStates()};
    RecordingMessageService m_messages;
};

} // namespace pulldown_cache_test
