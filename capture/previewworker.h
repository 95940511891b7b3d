#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Builds the camera thread's preview images on a thread of its own, so that
// the camera thread encodes the frame meanwhile: the copy of the frame's
// luma into the display buffer and, on the way, the preview and its
// measures. One preview at a time.
class PreviewWorker
{
public:
    PreviewWorker() = default;
    ~PreviewWorker();
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    // Starts a preview of `frame` (waiting for the one before to finish).
    // With `here` the calling thread builds it itself: quicker when it has
    // nothing else to do meanwhile.
    void start(const unsigned char* frame, bool here);
    // Returns once the frame has been copied: it may go back to the camera.
    void waitCopied();
    // Returns once the preview and its measures are complete.
    void waitDone();

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    const unsigned char* m_frame = nullptr;  // waiting for the worker
    bool m_building = false;
    bool m_stop = false;
};
