// Simulated infrared flash: "/dev/irled" below the device root holds the last
// four bytes written ("022" on, "000" off), and every switch is appended to
// "standin/irled.log". When the device file cannot be opened (for example a
// folder stands in its place) nothing is written.
#include "capture/sensors_devices.h"
#include "core/devicepath.h"
#include "standin/motion_script.h"

#include <QFile>

bool flashDeviceWrite(const char (&bytes)[4])
{
    QFile device(DevicePath::path(QStringLiteral("/dev/irled")));
    if (!device.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return false;
    const bool written = device.write(bytes, 4) == 4;
    device.close();
    SensorScript::record(QStringLiteral("irled.log"), QString::fromLatin1(bytes, 3));
    return written;
}
