#pragma once

#include <QThread>

// Opens the camera and the video file, runs the warm-up pass, then writes
// one video file per recording pass.
class VideoThread : public QThread
{
    Q_OBJECT
public:
    VideoThread();

signals:
    void video_thread_signal(int event);

protected:
    void run() override;

private:
    void runPass(bool firstPass);
};

// Writes text to an existing driver parameter file (never creates it).
void sysfileWrite(const char* path, char* text);
