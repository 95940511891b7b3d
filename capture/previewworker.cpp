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

void PreviewWorker::start(const unsigned char* frame, bool copyHere)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_copying && !m_building; });
    if (copyHere) {
        lock.unlock();
        const bool copied = g_pData->copyPreviewSource(frame);
        lock.lock();
        if (!copied)
            return;
        frame = nullptr;
    }
    m_frame = frame;
    m_copying = !copyHere;
    m_building = true;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
    lock.unlock();
    m_changed.notify_all();
}

void PreviewWorker::waitCopied()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_copying; });
}

void PreviewWorker::waitDone()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_copying && !m_building; });
}

void PreviewWorker::loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_building; });
        if (!m_building)
            return;
        bool copied = true;
        if (m_copying) {
            const unsigned char* frame = m_frame;
            lock.unlock();
            copied = g_pData->copyPreviewSource(frame);
            lock.lock();
            m_frame = nullptr;
            m_copying = false;
            lock.unlock();
            m_changed.notify_all();
        } else {
            lock.unlock();
        }
        if (copied)
            g_pData->buildPreviewFromCopy();
        lock.lock();
        m_building = false;
        m_changed.notify_all();
    }
}
