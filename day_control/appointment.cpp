/*
 * Maintains the list's links: each node owns its successor through m_next and points back through
 * a plain m_previous, so relinking must keep both in step.
 */
#include "day_control/appointment.h"

namespace slatecal {

bool CAppointment::Overlaps(const CAppointment& other) const
{
    // Strict comparisons let neighbours touch: 0.25 to 0.5 and 0.5 to 0.75 do not overlap.
    return &other != this && !fullDay && !other.fullDay && other.to > from && other.from < to;
}

CAppointment* AppointmentList::AddToHead(std::unique_ptr<CAppointment> appointment)
{
    m_fullDay += appointment->fullDay ? 1 : 0;
    return LinkAtHead(std::move(appointment));
}

CAppointment* AppointmentList::LinkAtHead(std::unique_ptr<CAppointment> appointment)
{
    CAppointment* added = appointment.get();
    if (m_head) {
        m_head->m_previous = added;
    }
    added->m_previous = nullptr;
    added->m_next = std::move(m_head);
    m_head = std::move(appointment);
    return added;
}

void AppointmentList::BringToFront(CAppointment* appointment)
{
    if (!appointment || appointment == m_head.get()) {
        return;
    }
    // Only the head has no predecessor, so this is non-null for a list member.
    CAppointment* previous = appointment->m_previous;
    std::unique_ptr<CAppointment> owned = std::move(previous->m_next);
    previous->m_next = std::move(owned->m_next);
    if (previous->m_next) {
        previous->m_next->m_previous = previous;
    }
    // AddToHead would count a full-day appointment a second time.
    LinkAtHead(std::move(owned));
}

void AppointmentList::Clear()
{
    std::unique_ptr<CAppointment> current = std::move(m_head);
    while (current) {
        // The successor is detached before the old node is freed, so no destructor chain runs.
        current = std::move(current->m_next);
    }
    m_fullDay = 0;
}

} // namespace slatecal
