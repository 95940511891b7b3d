#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>

struct H264Frame;
struct avi_t;

// The video file of a pass over a handle its owner keeps: open (the GUI
// thread before a pass, VideoThread), frame writes and close (VideoThread)
// use the handle under one lock.
class VideoFileWriter
{
public:
    VideoFileWriter(std::atomic<avi_t*>& file, std::mutex& lock);

    // Creates the file at `path` for 1920 x 1080 H.264 at 15 frames a
    // second, a file still open being finished first; 1, or 0 when it
    // cannot be created.
    int open(const QByteArray& path);
    // Writes the frame and syncs the file's data; nothing without a file.
    void write(const H264Frame& frame);
    // AVI_close's result, or -1 without a file.
    int close();

private:
    std::atomic<avi_t*>& m_file;
    std::mutex& m_lock;
};
