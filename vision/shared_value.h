#pragma once
// A value shared between the vision thread (its only writer) and the user-interface thread.
// Every field is read and written whole and on its own; no ordering between fields is
// needed, because each vision pass ends with a repaint request that brings the readers in step.
#include <atomic>
#include <cstdint>
#include <thread>
#include <type_traits>

template <typename T>
class SharedValue {
    static_assert(std::is_trivially_copyable_v<T>, "shared fields are plain values");

public:
    constexpr SharedValue(T initial = T{}) noexcept : m_value(initial) {}
    SharedValue(const SharedValue&) = delete;
    SharedValue& operator=(const SharedValue&) = delete;

    operator T() const noexcept { return m_value.load(std::memory_order_relaxed); }
    T Get() const noexcept { return m_value.load(std::memory_order_relaxed); }
    SharedValue& operator=(T value) noexcept
    {
        m_value.store(value, std::memory_order_relaxed);
        return *this;
    }

private:
    std::atomic<T> m_value;
};

// Marks the writes of a group of shared values that a reader needs together (a ball's lock, its
// centre and its aim points): the writer brackets them, a reader that meets a bracket reads
// again. Nobody waits on a lock: the bracket lasts microseconds and holds no call that waits for
// another thread, a reader yields between tries, and after `tries` it keeps its last reading
// (as every reading was before these brackets) and says so.
class UpdateSequence {
public:
    void BeginUpdate() noexcept
    {
        m_count.fetch_add(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
    }
    void EndUpdate() noexcept { m_count.fetch_add(1, std::memory_order_release); }

    // Runs `read` until a run met no update; false when every try met one.
    template <typename Read>
    bool ReadTogether(Read&& read, int tries = 10000) const
    {
        for (int i = 0; i < tries; ++i) {
            const std::uint32_t before = m_count.load(std::memory_order_acquire);
            if (before % 2 == 0) {
                read();
                std::atomic_thread_fence(std::memory_order_acquire);
                if (m_count.load(std::memory_order_relaxed) == before) return true;
            }
            std::this_thread::yield();
        }
        read();
        return false;
    }

private:
    std::atomic<std::uint32_t> m_count{0};
};
