// The sensor calibration file.
#include "core/gdata.h"
#include "fuzz/fuzzsupport.h"

// Writes the input to the calibration file and reads it; input the reader rejects ends the run
// without a failure. Accepted values must survive a second round: distance 5 and pitch 7 are
// written as "5,7" and must come back as 5 and 7.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::setUp();
    // One hub serves the whole process, so its state carries over between inputs.
    static GData* const hub = new GData;
    const QString file = QStringLiteral("/root/CAMCFG/sensor_calibration.txt");
    Fuzz::writeFile(file, Fuzz::bytes(data, size));

    sensor_calibrate_data_t read;
    read.distance = 11;
    read.pitch = 22;
    if (!hub->getSensorCalibrationData(read))
        return 0;

    // Values read are values the writer's text gives back.
    Fuzz::writeFile(file, QByteArray::number(read.distance) + ',' + QByteArray::number(read.pitch) + '\n');
    sensor_calibrate_data_t back;
    if (!hub->getSensorCalibrationData(back) || back.distance != read.distance || back.pitch != read.pitch)
        Fuzz::fail("calibration values do not survive a write");
    return 0;
}
