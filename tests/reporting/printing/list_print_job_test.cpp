/*
 * Checks that MakeListPrintJob gives null until a factory is installed, and that it then returns
 * the factory's job and passes its second argument on, with a ScopedSlot holding the factory
 * during the test.
 */
#include "reporting/printing/list_print_job.h"
#include "tests/support/scoped_slot.h"

#include <gtest/gtest.h>

namespace {

TEST(ListPrintJob, NoJobUntilAFactoryIsInstalled)
{
    EXPECT_EQ(MakeListPrintJob(nullptr, 0), nullptr);
    struct Job : GPrintJob {
        int Print() override { return kPrinted; }
    };
    int asked = -1;
    const testsupport::ScopedSlot<&SetListPrintJobFactory> installed(
        [&asked](QAbstractItemView*, int show) {
            asked = show;
            return std::make_unique<Job>();
        });
    const auto job = MakeListPrintJob(nullptr, 0);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->Print(), GPrintJob::kPrinted);
    EXPECT_EQ(asked, 0);
}

} // namespace
