#include "capture/previewworker.h"

#include "core/gdata.h"

PreviewWorker::~PreviewWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void PreviewWorker::start(const unsigned char* frame, bool here)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_building; });
    if (here) {
        lock.unlock();
        g_pData->buildPreview(frame);
        return;
    }
    m_frame = frame;
    m_building = true;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
    lock.unlock();
    m_changed.notify_all();
}

void PreviewWorker::waitCopied()
{
    // The copy and the preview are made in one sweep over the frame.
    waitDone();
}

void PreviewWorker::waitDone()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_building; });
}

void PreviewWorker::loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_building; });
        if (!m_building)
            return;
        const unsigned char* frame = m_frame;
        lock.unlock();
        g_pData->buildPreview(frame);
        lock.lock();
        m_frame = nullptr;
        m_building = false;
        m_changed.notify_all();
    }
}
