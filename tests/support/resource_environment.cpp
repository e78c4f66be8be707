// Loads the resource library once for a test executable and makes it the process's resource
// module, as the program does at start, before any test asks for a text.

#include "core/values/resource_strings.h"
#include "platform/resource_library.h"

#include <gtest/gtest.h>

namespace {

class ResourceEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Load()) << m_library.ErrorString().toStdString();
        SetResourceModule(m_library.Module());
    }

private:
    ResourceLibrary m_library;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new ResourceEnvironment);

} // namespace
