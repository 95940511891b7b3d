// Device build: the board's motion-sensor, flash and display drivers, and the
// time-of-flight sensor spoken to over the I2C character device.
#include "capture/sensors_devices.h"
#include "core/devicepath.h"

#include <QByteArray>
#include <QThread>

#include <cstring>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Returns the bytes by value. Callers that use constData() directly inside the open call rely on
// the temporary living until that full expression ends.
QByteArray devicePath(const char* path)
{
    return DevicePath::path(QString::fromLatin1(path)).toLocal8Bit();
}

// Owns one descriptor, with -1 meaning closed. That makes close repeatable and lets the destructor
// clean up after an early return.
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
        // The request fills 14 bytes, so the buffer must hold the seven 16-bit values exactly.
        unsigned char buf[14] = {};
        if (m_fd < 0 || ::ioctl(m_fd, 0x800E500AUL, buf) < 0)
            return false;
        int16_t v[7];
        // Copied rather than cast, because a byte array need not be aligned for int16_t. The
        // values are in the CPU's own byte order, unlike the big-endian registers of the ranging
        // sensor.
        std::memcpy(v, buf, sizeof v);
        sample.accX = v[0];
        sample.accY = v[1];
        sample.accZ = v[2];
        sample.gyroX = v[3];
        sample.gyroY = v[4];
        sample.gyroZ = v[5];
        // The interval is unsigned: 40000 ms sits in v[6] as -25536, and the cast restores it.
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

// Registers of the ranging sensor used here (16-bit index, big-endian data).
enum : uint16_t {
    RegVhvLoopBound = 0x0008,
    RegVhvInit = 0x000B,
    RegGpioMuxCtrl = 0x0030,
    RegGpioStatus = 0x0031,
    RegIntermeasurementPeriod = 0x006C,
    RegInterruptClear = 0x0086,
    RegModeStart = 0x0087,
    RegRangeStatus = 0x0089,
    RegSpads = 0x008C,
    RegAmbientRate = 0x0090,
    RegDistance = 0x0096,
    RegSignalRate = 0x0098,
    RegOscCalibrate = 0x00DE,
    RegSystemStatus = 0x00E5,
    RegPhasecalTimeout = 0x004B,
    RegVcselPeriodA = 0x0060,
    RegVcselPeriodB = 0x0063,
    RegValidPhaseHigh = 0x0069,
    RegWoiSd0 = 0x0078,
    RegInitialPhaseSd0 = 0x007A,
    RegTimeoutA = 0x005E,
    RegTimeoutB = 0x0061,
};

// Owns the bus descriptor; while none is open, register transfers fail with -13. The dev argument
// selects nothing here, since the address is fixed by i2cInit. Methods with several transfers add
// up their statuses, so 0 means that none reported an error.
class I2cRangingKit : public IRangingKit
{
public:
    int i2cInit(uint16_t, int bus, uint8_t address) override
    {
        // A repeated setup would otherwise leak the descriptor of the bus opened before.
        i2cDeinit();
        const QByteArray path = devicePath("/dev/i2c-") + QByteArray::number(bus);
        m_fd = ::open(path.constData(), O_RDWR);
        if (m_fd < 0)
            return -1;
        // The kernel refuses I2C_SLAVE while a driver is bound to the address, which is why
        // initRangingSensor unloads the module first.
        if (::ioctl(m_fd, I2C_SLAVE, long(address)) < 0) {
            i2cDeinit();
            return -1;
        }
        return 0;
    }
    int i2cDeinit() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return 0;
    }
    int readWord(uint16_t, uint16_t index, uint16_t* value) override
    {
        unsigned char b[2] = {};
        const int s = readRegs(index, b, 2);
        *value = uint16_t((b[0] << 8) | b[1]);
        return s;
    }
    int bootState(uint16_t, uint8_t* booted) override
    {
        // Starts at 0 so that a failed transfer reads as not booted and the caller keeps polling.
        unsigned char b = 0;
        const int s = readRegs(RegSystemStatus, &b, 1);
        *booted = b & 0x01;
        return s;
    }
    int waitMs(uint16_t, int ms) override
    {
        QThread::msleep(ulong(ms));
        return 0;
    }
    // Runs one measurement, polling up to 100 times with 2 ms between polls, then stops ranging
    // before it writes the two VHV registers.
    int sensorInit(uint16_t dev) override
    {
        // One measurement to settle the chip's VHV calibration, then keep it.
        int s = clearInterrupt(dev);
        s += writeByte(RegModeStart, 0x40);
        uint8_t ready = 0;
        for (int i = 0; i < 100 && !ready; ++i) {
            s += checkForDataReady(dev, &ready) ? 1 : 0;
            if (!ready)
                waitMs(dev, 2);
        }
        s += clearInterrupt(dev);
        s += writeByte(RegModeStart, 0x00);
        s += writeByte(RegVhvLoopBound, 0x09);
        s += writeByte(RegVhvInit, 0x00);
        // The extra 1 reports a chip that answered the transfers but never had a measurement
        // ready.
        return ready ? s : s + 1;
    }
    // Mode 1 is the one with register values here; another mode returns 1 before anything is
    // written.
    int setDistanceMode(uint16_t, uint16_t mode) override
    {
        if (mode != 1)
            return 1;
        int s = writeByte(RegPhasecalTimeout, 0x14);
        s += writeByte(RegVcselPeriodA, 0x07);
        s += writeByte(RegVcselPeriodB, 0x05);
        s += writeByte(RegValidPhaseHigh, 0x38);
        s += writeWord(RegWoiSd0, 0x0705);
        s += writeWord(RegInitialPhaseSd0, 0x0606);
        return s;
    }
    // Only a budget of 100 ms is accepted; other values return 1 and leave the registers alone.
    int setTimingBudgetInMs(uint16_t, uint16_t ms) override
    {
        if (ms != 100)
            return 1;
        int s = writeWord(RegTimeoutA, 0x02E1);
        s += writeWord(RegTimeoutB, 0x0388);
        return s;
    }
    int setInterMeasurementInMs(uint16_t dev, uint32_t ms) override
    {
        uint16_t osc = 0;
        int s = readWord(dev, RegOscCalibrate, &osc);
        osc &= 0x03FF;
        // The period is counted in ticks of the chip's oscillator, whose calibration is the low
        // ten bits of osc. With osc 501 and 100 ms the product is 53857.5, cut to 53857 and sent
        // as 00 00 D2 61.
        const uint32_t period = uint32_t(double(osc) * double(ms) * 1.075);
        unsigned char b[4] = {uint8_t(period >> 24), uint8_t(period >> 16), uint8_t(period >> 8), uint8_t(period)};
        s += writeRegs(RegIntermeasurementPeriod, b, 4);
        return s;
    }
    int startRanging(uint16_t) override { return writeByte(RegModeStart, 0x40); }
    int checkForDataReady(uint16_t, uint8_t* ready) override
    {
        // Both start at 0, so when neither register can be read the polarity comes out as 1, the
        // status bit as 0, and the result is not ready.
        unsigned char mux = 0, status = 0;
        int s = readRegs(RegGpioMuxCtrl, &mux, 1);
        s += readRegs(RegGpioStatus, &status, 1);
        // Bit 4 of the mux register gives the level that means ready: when it is set, ready is
        // status bit 0 reading 0; when clear, reading 1.
        const uint8_t polarity = (mux & 0x10) ? 0 : 1;
        *ready = (status & 0x01) == polarity ? 1 : 0;
        return s;
    }
    int getResult(uint16_t dev, RangingResult* result) override
    {
        unsigned char status = 0;
        uint16_t spads = 0, ambient = 0, distance = 0, signal = 0;
        int s = readRegs(RegRangeStatus, &status, 1);
        s += readWord(dev, RegSpads, &spads);
        s += readWord(dev, RegAmbientRate, &ambient);
        s += readWord(dev, RegDistance, &distance);
        s += readWord(dev, RegSignalRate, &signal);
        // Device status codes mapped onto the range status (0 valid).
        static const uint8_t map[24] = {255, 255, 255, 5, 2, 4, 1, 7, 3, 0, 255, 255, 9, 13, 255,
                                        255, 255, 255, 10, 6, 255, 255, 11, 12};
        // Five bits can reach 31 but the table ends at 23, so higher codes become 255. A status
        // byte of 0x29 gives 9, whose entry is 0, a valid range.
        const uint8_t raw = status & 0x1F;
        result->status = raw < 24 ? map[raw] : 255;
        // Keeps the whole part of a value with eight fraction bits: 0x1234 becomes 0x12.
        result->spads = uint16_t(spads >> 8);
        result->ambientRate = uint16_t(ambient * 8);
        result->distanceMm = distance;
        result->signalRate = uint16_t(signal * 8);
        return s;
    }
    int clearInterrupt(uint16_t) override { return writeByte(RegInterruptClear, 0x01); }

private:
    // Sends the register index, then reads n bytes in a second transfer. A closed bus or a short
    // transfer counts as failure, -13.
    int readRegs(uint16_t index, unsigned char* data, int n)
    {
        const unsigned char idx[2] = {uint8_t(index >> 8), uint8_t(index)};
        if (m_fd < 0 || ::write(m_fd, idx, 2) != 2 || ::read(m_fd, data, size_t(n)) != n)
            return -13;
        return 0;
    }
    int writeRegs(uint16_t index, const unsigned char* data, int n)
    {
        // Two index bytes leave room for six data bytes; the longest caller passes four. Index and
        // data must go out in one write, as the chip takes the first two bytes of a transfer as
        // the index.
        unsigned char buf[8] = {uint8_t(index >> 8), uint8_t(index)};
        std::memcpy(buf + 2, data, size_t(n));
        if (m_fd < 0 || ::write(m_fd, buf, size_t(n + 2)) != n + 2)
            return -13;
        return 0;
    }
    int writeByte(uint16_t index, uint8_t v) { return writeRegs(index, &v, 1); }
    int writeWord(uint16_t index, uint16_t v)
    {
        // High byte first: 0x02E1 is sent as 0x02, 0xE1.
        const unsigned char b[2] = {uint8_t(v >> 8), uint8_t(v)};
        return writeRegs(index, b, 2);
    }

    int m_fd = -1;
};

} // namespace

std::unique_ptr<IMotionSensor> createMotionSensor()
{
    return std::make_unique<QmiMotionSensor>();
}

IRangingKit& rangingKit()
{
    // One object for the whole process, so the open bus survives from one getDistance call to the
    // next.
    static I2cRangingKit kit;
    return kit;
}

bool flashDeviceWrite(const char (&bytes)[4])
{
    const int fd = ::open(devicePath("/dev/irled").constData(), O_RDWR);
    if (fd < 0)
        return false;
    // A short write also makes the result false, not just a failed open.
    const bool written = ::write(fd, bytes, 4) == 4;
    ::close(fd);
    return written;
}

// True means that the request was issued. The ioctl itself may still have failed, which shows as
// -1 in result.
bool displayDeviceRequest(unsigned long request, const uint32_t (&words)[4], int* result)
{
    const int fd = ::open(devicePath("/dev/disp").constData(), O_RDWR);
    if (fd < 0)
        return false;
    // ioctl takes a writable argument, so the driver gets a copy and the caller's constant words
    // stay untouched.
    uint32_t args[4];
    std::memcpy(args, words, sizeof args);
    *result = ::ioctl(fd, request, args);
    ::close(fd);
    return true;
}
