/*
 * Ties the hub to the calibration file below the application folder; reads and writes each build a
 * fresh CalibrationFile, so no contents are cached between calls.
 */
#include "core/gdata.h"

#include "core/devicepath.h"
#include "screening/calibrationfile.h"

namespace {

CalibrationFile calibrationFile()
{
    return CalibrationFile(DevicePath::appDir() + QStringLiteral("/CAMCFG/sensor_calibration.txt"));
}

} // namespace

int GData::clampDistanceOffset(qint64 millimetres)
{
    return CalibrationFile::clampDistance(millimetres);
}

int GData::clampPitchOffset(qint64 degrees)
{
    return CalibrationFile::clampPitch(degrees);
}

bool GData::getSensorCalibrationData(sensor_calibrate_data_t& data)
{
    return calibrationFile().read(data);
}

bool GData::setSensorCalibrationData(sensor_calibrate_data_t data)
{
    return calibrationFile().write(data);
}

bool GData::backupSensorCalibrationData()
{
    sensor_calibrate_data_t data;
    // Saves the hub's current members unclamped; the limits are applied when the file is read
    // back.
    data.distance = m_nDistanceOffset;
    data.pitch = m_nPitchOffset;
    return setSensorCalibrationData(data);
}
