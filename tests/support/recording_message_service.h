#pragma once

#include "core/widgets/message_box.h"
#include "tests/support/scoped_slot.h"

#include <QList>
#include <QQueue>

/// Stands in for the message windows while it lives: records every message and answers each
/// with the next scripted answer, or with the box's default button when none is left (the user
/// pressing Enter).
class RecordingMessageService : public MessageService {
public:
    RecordingMessageService();
    ~RecordingMessageService() override;
    RecordingMessageService(const RecordingMessageService&) = delete;
    RecordingMessageService& operator=(const RecordingMessageService&) = delete;

    /// Queues the answer to a later message: the button and, for a dialog with a check box,
    /// whether the user checked it.
    void Answer(int button, bool checked = false);

    MessageAnswer Show(const MessageRequest& request) override;

    const QList<MessageRequest>& Requests() const { return m_requests; }
    qsizetype UnusedAnswers() const { return m_answers.size(); }

private:
    QList<MessageRequest> m_requests;
    QQueue<MessageAnswer> m_answers;
    testsupport::ScopedSlot<&SetMessageService> m_installed{this};
};
