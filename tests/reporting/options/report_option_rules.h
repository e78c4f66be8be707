#pragma once

// The fixture of the Report Options pages' rules: a scratch configuration, a test application
// object, recorded messages, time records and one report definition.

#include "core/document/report_definition.h"
#include "core/records/record_mode.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scratch_config.h"
#include "tests/support/test_app_object.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <utility>

namespace report_option_rules_test {

/// The program's record kind for one scope.
class ScopedRecordKind {
public:
    explicit ScopedRecordKind(int kind)
        : m_previous(std::exchange(g_nRecordKind, kind))
    {
    }
    ~ScopedRecordKind() { g_nRecordKind = m_previous; }
    ScopedRecordKind(const ScopedRecordKind&) = delete;
    ScopedRecordKind& operator=(const ScopedRecordKind&) = delete;

private:
    int m_previous;
};

class ReportOptionRules : public ::testing::Test {
protected:
    ScratchConfig m_config;
    testsupport::TestAppObject m_app;
    RecordingMessageService m_messages;
    ScopedRecordKind m_kind{kRecordKindTime};
    ReportDefinition m_definition;

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const MessageRequest& request : m_messages.Requests())
            texts << request.text;
        return texts;
    }
};

} // namespace report_option_rules_test
