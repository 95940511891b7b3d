/*
 * Records H.264 frames into an AVI file through a handle and mutex held by reference, so both must
 * outlive the writer; a null handle means no file is open.
 */
#include "capture/videofilewriter.h"

#include "capture/avilib.h"
#include "capture/h264frame.h"

#include <QDebug>

#include <unistd.h>

VideoFileWriter::VideoFileWriter(std::atomic<avi_t*>& file, std::mutex& lock)
    : m_file(file)
    , m_lock(lock)
{
}

int VideoFileWriter::open(const QByteArray& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (avi_t* old = m_file.exchange(nullptr))
        AVI_close(old);
    // The handle is already null here, so a failed creation leaves no stale pointer behind.
    avi_t* avi = AVI_open_output_file(path.constData());
    if (!avi)
        return 0;
    AVI_set_video(avi, 1920, 1080, 15.0, "H264");
    m_file = avi;
    return 1;
}

void VideoFileWriter::write(const H264Frame& frame)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (avi_t* avi = m_file.load()) {
        AVI_write_frame(avi, reinterpret_cast<const char*>(frame.data), frame.size, frame.keyFlag);
        // Runs under the lock, so a slow disk also delays open and close.
        if (fdatasync(avi->fdes) != 0)
            qDebug("fdatasync FAIL");
    }
}

int VideoFileWriter::close()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Taking the handle out first makes a second close return -1 instead of closing the same file
    // twice.
    avi_t* avi = m_file.exchange(nullptr);
    if (!avi)
        return -1;
    return AVI_close(avi);
}
