// Built with -ffp-contract=off: the only fused operation is the explicit fma.
#include "capture/sensors_pitchfilter.h"

#include <cmath>
#include <cstdint>
#include <cstring>

float PitchFilter::pi()
{
    const uint32_t bits = 0x40490FDAu;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

float PitchFilter::update(const MotionSample& sample)
{
    State& s = m_state;
    const unsigned char n_sample = 8;

    s.g_timeVal = sample.intervalMs == 0 ? 0.001f : float(sample.intervalMs) / 1000.0f;
    s.x_fAcc = float(sample.accX) / 1000.0f;
    s.y_fAcc = float(sample.accY) / 1000.0f;
    s.z_fAcc = float(sample.accZ) / 1000.0f;

    // Angle as the float nearest to atan2, independent of the libm's atan2f.
    const float angle = float(std::atan2(double(s.y_fAcc), double(s.z_fAcc)));
    s.aax = angle * -180.0f / pi();

    // Weighted window: the oldest entry weighs 0, the newest raw angle 8.
    s.aax_sum = 0;
    for (int i = 1; i < n_sample; ++i) {
        s.aax_sum = int(std::fma(s.aaxs[i], float(i), float(s.aax_sum)));
        s.aaxs[i - 1] = s.aaxs[i];
    }
    s.aax_sum = int(float(s.aax_sum) + s.aax * float(n_sample));
    s.aaxs[n_sample - 1] = s.aax;
    s.aax = float(double(s.aax_sum) / (5.5 * 8) * 9 / 7);

    // Variance of the last ten smoothed angles.
    for (int k = 0; k < 9; ++k)
        s.a_x[k] = s.a_x[k + 1];
    s.a_x[9] = s.aax;
    float sum = 0;
    for (float v : s.a_x)
        sum = sum + v;
    s.Sx = sum / 10.0f;
    float squares = 0;
    for (float v : s.a_x) {
        const float d = v - s.Sx;
        squares = squares + d * d;
    }
    s.Rx = squares / 9.0f;

    // Kalman step.
    const float rate = float(s.gxo - int(sample.gyroX));
    const float prediction = s.agx + rate / 1000.0f * s.g_timeVal;
    const float P = float(double(s.Px) + 0.0025);
    s.Kx = P / (s.Rx + P);
    s.agx = prediction + s.Kx * (s.aax - prediction);
    s.Px = (1.0f - s.Kx) * P;
    s.g_fAngle = s.agx;
    return s.g_fAngle;
}
