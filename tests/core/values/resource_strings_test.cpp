/*
 * Checks that resource texts are looked up by id, match the resource module and stay at one
 * address, so callers may keep the references they get.
 */
#include "core/values/resource_strings.h"
#include "resources/resource_module.h"
#include "resources/string_ids.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

TEST(ResString, SameIdGivesTheSameTextObject)
{
    const QString& first = GetResString(ids::IDS_SELECT_FROM_23099);
    const QString& second = LoadResString(23099);
    // Compares addresses, not texts: both functions must share one cache.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first, QStringLiteral("SELECT * FROM "));
}

TEST(ResString, MissingIdGivesOneCachedEmptyText)
{
    const QString& first = GetResString(20000);
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(&GetResString(20000), &first);
}

TEST(ResString, EarlyReferencesSurviveThousandsOfLookups)
{
    const QString& early = GetResString(25204);
    const QString copy = early;
    // Thousands of new entries would move the texts if the cache stored them in a container that
    // relocates its elements.
    for (quint32 id = 21000; id < 27000; ++id) {
        GetResString(id);
    }
    EXPECT_EQ(&GetResString(25204), &early);
    EXPECT_EQ(early, copy);
    EXPECT_EQ(early, QStringLiteral("Client"));
}

TEST(ResString, MatchesTheResourceModule)
{
    const ResourceModule* module = GetResourceModule();
    ASSERT_NE(module, nullptr);
    for (const int id : module->StringIds()) {
        EXPECT_EQ(GetResString(static_cast<quint32>(id)), module->LoadString(id)) << id;
    }
}

} // namespace
