#pragma once

#include <QThread>

#include <mutex>
#include <vector>

// Opens the camera and the video file, runs the warm-up pass, then writes
// one video file per recording pass. While the camera page is shown it keeps
// an encoder open for the next pass.
class VideoThread : public QThread
{
    Q_OBJECT
public:
    VideoThread();

    // When the last pass did what, in nanoseconds of the monotonic clock
    // (std::chrono::steady_clock); 0 for what did not happen.
    struct PassTimes
    {
        qint64 started = 0;         // the recording state seen
        qint64 ledsOn = 0;          // encoder started and LED parameters written
        std::vector<qint64> writes; // each frame in the file
        qint64 closed = 0;          // file and encoder closed, state done
    };
    PassTimes lastPass() const;

signals:
    void video_thread_signal(int event);

protected:
    void run() override;

private:
    void runPass(bool firstPass);

    mutable std::mutex m_timesMutex;
    PassTimes m_lastPass;
};

// Writes text to an existing driver parameter file (never creates it).
void sysfileWrite(const char* path, char* text);
