#pragma once
// A value shared between the vision thread (its only writer) and the user-interface thread.
// Every field is read and written whole and on its own; no ordering between fields is
// needed, because each vision pass ends with a repaint request that brings the readers in step.
#include <atomic>
#include <mutex>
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
// centre and its aim points): the writer brackets them, a reader reads while no bracket is open.
// The user-interface thread never waits for the writer: it only tries to enter, yields and tries
// again; the bracket lasts microseconds and holds no call that waits for another thread, and
// after `tries` the reader keeps a reading taken without it (as every reading was before these
// brackets) and says so. The fields themselves stay atomic, so even that reading is no data race.
class UpdateBracket {
public:
    void BeginUpdate() { m_mutex.lock(); }
    void EndUpdate() { m_mutex.unlock(); }

    // Runs `read` inside no open bracket; false when every try met one.
    template <typename Read>
    bool ReadTogether(Read&& read, int tries = 10000) const
    {
        for (int i = 0; i < tries; ++i) {
            if (m_mutex.try_lock()) {
                read();
                m_mutex.unlock();
                return true;
            }
            std::this_thread::yield();
        }
        read();
        return false;
    }

private:
    mutable std::mutex m_mutex;
};
