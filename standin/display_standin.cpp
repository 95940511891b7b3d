// Simulated display driver: "/dev/disp" below the device root keeps the four
// words of the last request 15 (screen on {0, 1, 0, 0}, off {0, 0, 0, 0}),
// and every request is appended to "standin/disp.log". Other requests fail
// with -1 like an unknown driver request.
#include "capture/sensors_devices.h"
#include "core/devicepath.h"
#include "standin/motion_script.h"

#include <QFile>

bool displayDeviceRequest(unsigned long request, const uint32_t (&words)[4], int* result)
{
    QFile device(DevicePath::path(QStringLiteral("/dev/disp")));
    if (!device.open(QIODevice::ReadWrite))
        return false;
    SensorScript::record(QStringLiteral("disp.log"), QStringLiteral("request %1 %2 %3 %4 %5")
                                                          .arg(request)
                                                          .arg(words[0])
                                                          .arg(words[1])
                                                          .arg(words[2])
                                                          .arg(words[3]));
    *result = -1;
    if (request == 15) {
        device.resize(0);
        if (device.write(reinterpret_cast<const char*>(words), sizeof words) == qint64(sizeof words))
            *result = 0;
    }
    device.close();
    return true;
}
