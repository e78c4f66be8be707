/*
 * Records each request before choosing its answer, so the log also holds messages that used a
 * scripted one.
 */
#include "tests/support/recording_message_service.h"

RecordingMessageService::RecordingMessageService() = default;

RecordingMessageService::~RecordingMessageService() = default;

void RecordingMessageService::Answer(int button, bool checked)
{
    m_answers.enqueue({button, checked});
}

MessageAnswer RecordingMessageService::Show(const MessageRequest& request)
{
    m_requests.append(request);
    // Scripted answers are used in the order queued, whatever kind of box asks.
    if (!m_answers.isEmpty()) {
        return m_answers.dequeue();
    }
    if (request.kind == MessageRequest::Kind::SystemBox) {
        return {SystemBoxDefaultButton(request.type), false};
    }
    return {CheckBoxButtonLayout(CheckBoxButtonSet(request.type)).defaultButton, false};
}
