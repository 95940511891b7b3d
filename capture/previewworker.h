#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Builds the camera thread's preview images on a thread of its own: the copy
// of the frame's luma into the display buffer and the preview and its
// measures. While the camera thread encodes the frame, both in one sweep
// beside it; otherwise the camera thread copies and the preview is sampled
// from the copy after the frame went back. One preview at a time.
class PreviewWorker
{
public:
    PreviewWorker() = default;
    ~PreviewWorker();
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    // Starts a preview of `frame` (waiting for the one before to finish).
    // With `idle` (the calling thread has nothing else to do meanwhile) the
    // calling thread copies the frame before it returns.
    void start(const unsigned char* frame, bool idle);
    // Returns once the frame has been copied: it may go back to the camera.
    void waitCopied();
    // Returns once the preview and its measures are complete.
    void waitDone();

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    const unsigned char* m_frame = nullptr;  // to copy and sample; null: sample the copy
    bool m_building = false;
    bool m_stop = false;
};
