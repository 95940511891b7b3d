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

void PreviewWorker::start(const unsigned char* frame, bool idle)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_building; });
    if (idle) {
        // Only the copy holds the frame; the preview is sampled from the
        // copy while the frame is back with the camera.
        lock.unlock();
        const bool copied = g_pData->copyPreviewFrame(frame);
        lock.lock();
        if (!copied)
            return;
        m_frame = nullptr;
    } else {
        m_frame = frame;
    }
    m_building = true;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
    lock.unlock();
    m_changed.notify_all();
}

void PreviewWorker::waitCopied()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_building || !m_frame; });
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
        // The copy and the preview in one sweep over the frame, or the
        // preview from the copy made already.
        if (frame)
            g_pData->buildPreview(frame);
        else
            g_pData->buildPreviewFromCopy();
        lock.lock();
        m_frame = nullptr;
        m_building = false;
        m_changed.notify_all();
    }
}
