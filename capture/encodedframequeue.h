#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

struct H264Frame;
struct OSAL_QUEUE;

// The encoded frames on their way from CameraThread to VideoThread, over
// state its owner keeps: the queue record (its own lock inside), the record
// last taken (swapped in and out atomically: one replaced or emptied
// unwritten is freed, the slot never names a freed record) and the wake-up of
// a reader waiting for a frame.
class EncodedFrameQueue
{
public:
    EncodedFrameQueue(OSAL_QUEUE& queue, std::atomic<H264Frame*>& taken, std::mutex& waitMutex,
                      std::condition_variable& filled);

    // A queue record of the given capacity, made with new.
    static OSAL_QUEUE& newRecord(int capacity);
    // Frees a record and its bytes (null: nothing).
    static void freeFrame(H264Frame* frame);

    // Queues a copy of the frame; 1 when queued. A full queue waits while
    // `keepWaiting` holds, then the frame is given up (0).
    int enqueue(const unsigned char* bytes, int size, bool key, const std::function<bool()>& keepWaiting);
    // Waits until the queue holds a frame, at most `timeout`; true when it does.
    bool waitForFrame(std::chrono::milliseconds timeout);
    // Takes the oldest frame into the taken slot; 1 when there was one.
    int take();
    // The taken record, now the caller's to free; the slot is left empty.
    H264Frame* takeOver();
    // Frees every queued frame and the taken one.
    void empty();
    // empty() without its log, then the record itself goes.
    void release();

private:
    OSAL_QUEUE& m_queue;
    std::atomic<H264Frame*>& m_taken;
    std::mutex& m_waitMutex;
    std::condition_variable& m_filled;
};
