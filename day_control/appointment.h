#pragma once

// The appointments of one control: a doubly linked list whose head is the appointment added
// (or brought to the front) last. Painting draws the head last, so it is on top; hit tests walk
// from the head, so the appointment on top is the one hit.

#include <QRect>
#include <QString>

#include <memory>

namespace slatecal {

/// A rectangle with exclusive right and bottom edges.
struct WinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    /// Left and top inclusive, right and bottom exclusive.
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    WinRect Inflated(int dx, int dy) const
    {
        return {left - dx, top - dy, right + dx, bottom + dy};
    }
    QRect ToQRect() const { return {left, top, right - left, bottom - top}; }
    bool operator==(const WinRect&) const = default;
};

class CAppointment {
public:
    CAppointment() = default;
    CAppointment(const CAppointment&) = delete;
    CAppointment& operator=(const CAppointment&) = delete;

    /// Where the appointment was last painted, in the painting window's coordinates; empty
    /// until it is painted.
    WinRect hitRect;
    bool fullDay = false;
    QString body;
    QString subject;
    double to = 0.0;   ///< end as a fraction of the day; 0 for full-day appointments
    double from = 0.0; ///< start as a fraction of the day; 0 for full-day appointments

    CAppointment* Next() const { return m_next.get(); }
    CAppointment* Previous() const { return m_previous; }

    /// True when `other` is another timed appointment whose time overlaps this one's.
    bool Overlaps(const CAppointment& other) const;

private:
    friend class AppointmentList;
    std::unique_ptr<CAppointment> m_next;
    CAppointment* m_previous = nullptr;
};

class AppointmentList {
public:
    AppointmentList() = default;
    ~AppointmentList() { Clear(); }
    AppointmentList(const AppointmentList&) = delete;
    AppointmentList& operator=(const AppointmentList&) = delete;

    CAppointment* Head() const { return m_head.get(); }
    bool IsEmpty() const { return !m_head; }

    /// Links the appointment in as the new head and returns it.
    CAppointment* AddToHead(std::unique_ptr<CAppointment> appointment);
    /// Moves an appointment of the list to the head.
    void BringToFront(CAppointment* appointment);
    /// Frees every appointment, one after the other (no recursion down the list).
    void Clear();
    /// The full-day appointments of the list, counted as they are added: the window lays out
    /// its strip by this count after every addition, and a day may hold very many.
    int CountFullDay() const { return m_fullDay; }

private:
    /// Links an appointment in as the new head, counted already.
    CAppointment* LinkAtHead(std::unique_ptr<CAppointment> appointment);

    std::unique_ptr<CAppointment> m_head;
    int m_fullDay = 0;
};

} // namespace slatecal
