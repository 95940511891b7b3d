#pragma once

#include <QString>
#include <QThread>

// While idle: Wi-Fi information on request, signal level, network time and
// the version check.
class DeviceThread : public QThread
{
    Q_OBJECT
public:
    DeviceThread();

signals:
    void device_thread_signal(QString event);

protected:
    void run() override;
};
