// Device build: the board's motion-sensor, flash and display drivers.
#include "capture/sensors_devices.h"
#include "core/devicepath.h"

#include <QByteArray>

#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

QByteArray devicePath(const char* path)
{
    // Callers use constData() of the returned temporary directly inside the open call, where it is
    // still alive; a stored pointer would dangle.
    return DevicePath::path(QString::fromLatin1(path)).toLocal8Bit();
}

// Owns one descriptor, with -1 meaning closed. close resets it, so the destructor does nothing
// after an explicit close, and read fails while no device is open.
class QmiMotionSensor : public IMotionSensor
{
public:
    ~QmiMotionSensor() override { close(); }
    bool open() override
    {
        m_fd = ::open(devicePath("/dev/qmi8658").constData(), O_RDONLY | O_NONBLOCK);
        return m_fd >= 0;
    }
    bool read(MotionSample& sample) override
    {
        unsigned char buf[14] = {};
        if (m_fd < 0 || ::ioctl(m_fd, 0x800E500AUL, buf) < 0)
            return false;
        int16_t v[7];
        // The driver's 14 bytes are seven 16-bit values in host byte order; copying them avoids an
        // unaligned or aliased access.
        std::memcpy(v, buf, sizeof v);
        sample.accX = v[0];
        sample.accY = v[1];
        sample.accZ = v[2];
        sample.gyroX = v[3];
        sample.gyroY = v[4];
        sample.gyroZ = v[5];
        // The interval is unsigned, unlike the six axes: 0x9C40 means 40000, not -25536.
        sample.intervalMs = uint16_t(v[6]);
        return true;
    }
    void close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

} // namespace

std::unique_ptr<IMotionSensor> createMotionSensor()
{
    return std::make_unique<QmiMotionSensor>();
}

bool flashDeviceWrite(const char (&bytes)[4])
{
    const int fd = ::open(devicePath("/dev/irled").constData(), O_RDWR);
    if (fd < 0)
        return false;
    // All four bytes go out, the closing NUL included; a shorter write counts as failure.
    const bool written = ::write(fd, bytes, 4) == 4;
    ::close(fd);
    return written;
}

bool displayDeviceRequest(unsigned long request, const uint32_t (&words)[4], int* result)
{
    const int fd = ::open(devicePath("/dev/disp").constData(), O_RDWR);
    if (fd < 0)
        return false;
    uint32_t args[4];
    std::memcpy(args, words, sizeof args);
    *result = ::ioctl(fd, request, args);
    ::close(fd);
    // True says only that the device was opened; a failed ioctl shows as -1 in *result.
    return true;
}
