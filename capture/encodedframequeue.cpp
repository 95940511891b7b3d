/*
 * Carries malloc'ed copies of encoded frames through a bounded queue to a single reader slot.
 * enqueue copies the bytes and wakes waitForFrame; take moves the oldest record into the slot, and
 * takeOver hands it to the caller. The object holds only references, so several of them can work
 * on the same queue, slot, mutex and condition variable.
 */
#include "capture/encodedframequeue.h"

#include "capture/OSAL_Queue.h"
#include "capture/h264frame.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>

EncodedFrameQueue::EncodedFrameQueue(OSAL_QUEUE& queue, std::atomic<H264Frame*>& taken, std::mutex& waitMutex,
                                     std::condition_variable& filled)
    : m_queue(queue)
    , m_taken(taken)
    , m_waitMutex(waitMutex)
    , m_filled(filled)
{
}

OSAL_QUEUE& EncodedFrameQueue::newRecord(int capacity)
{
    auto* queue = new OSAL_QUEUE{};
    OSAL_QueueCreate(queue, capacity);
    return *queue;
}

void EncodedFrameQueue::freeFrame(H264Frame* frame)
{
    if (frame) {
        std::free(frame->data);
        std::free(frame);
    }
}

int EncodedFrameQueue::enqueue(const unsigned char* bytes, int size, bool key,
                               const std::function<bool()>& keepWaiting)
{
    auto* frame = static_cast<H264Frame*>(std::malloc(sizeof(H264Frame)));
    if (!frame)
        return 0;
    frame->keyFlag = key ? 1 : 0;
    frame->size = size;
    // At least one byte is requested: malloc(0) may return null, which would make an empty frame
    // look like a failed allocation.
    frame->data = static_cast<unsigned char*>(std::malloc(size_t(std::max(frame->size, 1))));
    if (!frame->data) {
        qDebug("H264Enqueue malloc %d Failed!", frame->size);
        std::free(frame);
        return 0;
    }
    std::memcpy(frame->data, bytes, size_t(frame->size));
    // Once OSAL_Queue returns 0 the record belongs to the reader, who may free it at any moment,
    // so frame is not touched after the loop.
    while (OSAL_Queue(&m_queue, frame) != 0) {
        if (!keepWaiting()) {
            std::free(frame->data);
            std::free(frame);
            return 0;
        }
        QThread::usleep(1000);
    }
    {
        // A reader that has just found the queue empty holds this mutex until it sleeps. Passing
        // through the mutex keeps the notification from falling between its check and its sleep,
        // where it would be lost until the timeout.
        std::lock_guard<std::mutex> lock(m_waitMutex);
    }
    m_filled.notify_all();
    return 1;
}

bool EncodedFrameQueue::waitForFrame(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_waitMutex);
    return m_filled.wait_for(lock, timeout, [this] { return OSAL_GetElemNum(&m_queue) > 0; });
}

int EncodedFrameQueue::take()
{
    auto* frame = static_cast<H264Frame*>(OSAL_Dequeue(&m_queue));
    // A record still unwritten is replaced, not lost.
    freeFrame(m_taken.exchange(frame));
    return frame ? 1 : 0;
}

H264Frame* EncodedFrameQueue::takeOver()
{
    return m_taken.exchange(nullptr);
}

void EncodedFrameQueue::empty()
{
    while (auto* frame = static_cast<H264Frame*>(OSAL_Dequeue(&m_queue))) {
        qDebug("H264Dequeue ok!");
        freeFrame(frame);
    }
    // The record last taken goes too; the slot is left empty, never holding
    // a freed record.
    freeFrame(m_taken.exchange(nullptr));
    qDebug("H264Emptyqueue ok!");
}

void EncodedFrameQueue::release()
{
    freeFrame(m_taken.exchange(nullptr));
    while (auto* frame = static_cast<H264Frame*>(OSAL_Dequeue(&m_queue)))
        freeFrame(frame);
    OSAL_QueueTerminate(&m_queue);
    // Matches the new in newRecord. This must be the last call on the queue, as m_queue refers to
    // freed memory from here on.
    delete &m_queue;
}
