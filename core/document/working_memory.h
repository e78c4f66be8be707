#pragma once

// Memory for the large arrays that live for one operation over a whole document: a sort's
// keys, the order it gives, a report's gathered rows; and for the cache's index of identifiers,
// which is probed all over and lives as long as the loaded records. Over a million records they
// take tens of megabytes, and memory the heap gives back and gets again comes back page by page:
// every 4 KiB page costs a fault at its first write, which on a virtual machine costs more than the
// work done in it. So large blocks are mapped apart from the heap, offered for huge pages, and
// a freed one is kept for the next operation, the kernel told that its contents are no longer
// needed (it may take the pages under memory pressure; a page it took reads as zeroes at the
// next use). Small blocks come from the heap as usual.

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace workingmemory {

/// At least `bytes` of memory aligned to 64 bytes, contents undefined; null when it cannot be
/// had.
void* Take(std::size_t bytes) noexcept;
/// Gives back memory that `Take` gave for the same `bytes`.
void Give(void* memory, std::size_t bytes) noexcept;

/// Bytes of freed large blocks kept now for the next ones asked for.
std::size_t KeptBytes() noexcept;
/// Gives every kept block back to the system.
void ReleaseKept() noexcept;

/// An allocator over `Take` and `Give` for containers of working values.
template <class T>
struct Allocator {
    using value_type = T;

    Allocator() noexcept = default;
    template <class U>
    explicit Allocator(const Allocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        void* memory = Take(count * sizeof(T));
        if (!memory) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t count) noexcept { Give(memory, count * sizeof(T)); }

    friend bool operator==(const Allocator&, const Allocator&) noexcept { return true; }
};

/// `count` values of a trivial type, left uninitialised, in working memory; empty when the
/// memory cannot be had.
template <class T>
class Array {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit Array(std::size_t count) noexcept
        : m_memory(count <= std::size_t(-1) / sizeof(T) ? Take(count * sizeof(T)) : nullptr)
        , m_count(m_memory ? count : 0)
    {
    }
    ~Array() { Give(m_memory, m_count * sizeof(T)); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    explicit operator bool() const noexcept { return m_memory != nullptr; }
    T* get() const noexcept { return static_cast<T*>(m_memory); }
    std::size_t size() const noexcept { return m_count; }
    T& operator[](std::size_t index) const noexcept { return get()[index]; }

private:
    void* m_memory;
    std::size_t m_count;
};

} // namespace workingmemory
