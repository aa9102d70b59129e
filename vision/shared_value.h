#pragma once
// A value shared between the vision thread (its only writer) and the user-interface thread.
// Every field is read and written whole and on its own; no ordering between fields is
// needed, because each vision pass ends with a repaint request that brings the readers in step.
#include <atomic>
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
