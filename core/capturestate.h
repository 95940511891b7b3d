#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// The capture state shared by the GUI thread and the capture threads: read
// and written like an atomic int, and a thread may sleep until it changes.
class CaptureStateCell
{
public:
    explicit CaptureStateCell(int value)
        : m_value(value)
    {
    }
    CaptureStateCell(const CaptureStateCell&) = delete;
    CaptureStateCell& operator=(const CaptureStateCell&) = delete;

    int load() const { return m_value.load(); }
    operator int() const { return load(); }

    void store(int value)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_value.store(value);
        }
        m_changed.notify_all();
    }
    int operator=(int value)
    {
        store(value);
        return value;
    }

    // Returns the state once it differs from `state`, or after `timeout`.
    int waitWhile(int state, std::chrono::milliseconds timeout) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] { return m_value.load() != state; });
        return m_value.load();
    }

private:
    std::atomic<int> m_value;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
};
