#pragma once

// Replaces one of the process's service slots (the clock, the configuration, the main window,
// the message service, ...) for one scope and puts back what it held before, also when the
// test fails half way.

#include <cstddef>
#include <type_traits>
#include <utility>

namespace testsupport {

template <typename Setter>
struct SlotSetter;

template <typename Result, typename Argument>
struct SlotSetter<Result (*)(Argument)> {
    using Returned = Result;
    using Value = std::remove_cvref_t<Argument>;
};

/// `Set` installs a value into the slot. When it returns the value it replaced, that value is
/// put back on scope exit; a slot whose setter returns nothing names its reader as `Get`.
template <auto Set, auto Get = nullptr>
class ScopedSlot {
    using Setter = SlotSetter<decltype(Set)>;
    static constexpr bool kSetterReturnsPrevious = !std::is_void_v<typename Setter::Returned>;
    static_assert(kSetterReturnsPrevious || !std::is_same_v<decltype(Get), std::nullptr_t>,
                  "a setter that returns nothing needs the slot's reader");

public:
    using Value = typename Setter::Value;

    explicit ScopedSlot(Value value)
        : m_previous(Install(std::move(value)))
    {
    }
    ~ScopedSlot() { Set(std::move(m_previous)); }
    ScopedSlot(const ScopedSlot&) = delete;
    ScopedSlot& operator=(const ScopedSlot&) = delete;

    /// What the slot held before this scope.
    const Value& Previous() const { return m_previous; }

private:
    static Value Install(Value value)
    {
        if constexpr (kSetterReturnsPrevious) {
            return Set(std::move(value));
        } else {
            Value previous = Get();
            Set(std::move(value));
            return previous;
        }
    }

    Value m_previous;
};

} // namespace testsupport
