#pragma once

#include "core/sensorcalibration.h"

#include <QString>

// The sensor calibration file: "distance,pitch" on one line.
class CalibrationFile
{
public:
    using Offsets = sensor_calibrate_data_t;

    explicit CalibrationFile(QString path);

    // The offsets of the file, held to what the sensors can use. A file
    // that cannot be opened reads as zero offsets; one that is not two
    // values leaves `offsets` as it was. False in both cases.
    bool read(Offsets& offsets) const;
    // Replaces the file whole; its folder is not made.
    bool write(const Offsets& offsets) const;

    // Offsets as the sensors can use them: distance within +-10 m, pitch
    // within +-180 degrees.
    static int clampDistance(qint64 millimetres);
    static int clampPitch(qint64 degrees);

private:
    QString m_path;
};
