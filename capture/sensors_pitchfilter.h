#pragma once

#include "capture/sensors_devices.h"

// Turns motion-sensor readings into the pitch angle: a weighted smoothing of
// the accelerometer angle, a variance window over the smoothed angles and a
// one-dimensional Kalman step driven by the x angular rate. Single precision
// throughout, except where a step says double. Pure: no device, no globals.
class PitchFilter
{
public:
    struct State
    {
        float g_timeVal = 0;
        float x_fAcc = 0;
        float y_fAcc = 0;
        float z_fAcc = 0;
        float aax = 0;
        int aax_sum = 0;
        float aaxs[8] = {};
        float a_x[10] = {};
        float Sx = 0;
        float Rx = 0;
        float Px = 1.0f;
        float Kx = 0;
        float agx = 0;
        int gxo = 0;
        float g_fAngle = 0;
    };

    // One reading through the filter; returns the filtered angle in degrees.
    float update(const MotionSample& sample);

    const State& state() const { return m_state; }

    // 3.1415925f: one unit in the last place below the float nearest to pi.
    static float pi();

private:
    State m_state;
};

// The filter of the hub's pitch readings (lives as long as the process).
PitchFilter& hubPitchFilter();
