#pragma once

#include <QThread>

// Reads distance and pitch while the camera page aims.
class HWThread : public QThread
{
    Q_OBJECT
public:
    HWThread();

protected:
    void run() override;
};
