#pragma once

#include <QThread>

// Takes camera frames in the preview and recording states: encodes the lit
// frames of a recording into the queue and prepares preview images.
class CameraThread : public QThread
{
    Q_OBJECT
public:
    CameraThread();

signals:
    void camera_thread_signal(int event);

protected:
    void run() override;
};
