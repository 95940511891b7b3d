#pragma once

// Distance offset (mm) and pitch offset (degrees) of the calibration file.
struct sensor_calibrate_data_t
{
    int distance = 0;
    int pitch = 0;
};
