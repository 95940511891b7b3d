/*
 * Judges one tick's camera readings and words them for the page, keeping no state. evaluate and
 * held share the same three range checks, so held is true exactly when no reading shows red.
 */
#include "mainwindow/aimindicator.h"

#include <cstdlib>

namespace AimIndicator {

namespace {
constexpr int kNearest = 95;
constexpr int kFarthest = 100;
constexpr int kMaxPitch = 7;
constexpr int kDarkBelow = 20;
constexpr int kShownUpTo = 200;
constexpr int kBarLimit = 59;
constexpr int kBarLevelY = 188;
} // namespace

bool distanceInRange(int distance)
{
    return distance >= kNearest && distance <= kFarthest;
}

bool pitchInRange(int pitch)
{
    return std::abs(pitch) <= kMaxPitch;
}

bool lightInRange(int brightness, bool flashOn)
{
    // With the flash off 19 passes and 20 does not; with it on, any brightness passes.
    return brightness < kDarkBelow || flashOn;
}

bool held(const AimReadings& r)
{
    return pitchInRange(r.pitch) && distanceInRange(r.distance) && lightInRange(r.brightness, r.flashOn);
}

AimIndicators evaluate(const AimReadings& r)
{
    AimIndicators out;
    if (r.distance < 1) {
        out.distanceText = QStringLiteral("---");
        out.distanceRed = true;
    } else if (r.distance > kShownUpTo) {
        out.distanceText = QString::number(kShownUpTo);
        out.distanceRed = true;
    } else {
        out.distanceText = QString::number(r.distance);
        out.distanceRed = !distanceInRange(r.distance);
    }

    out.brightnessText = QString::number(r.brightness);
    out.brightnessRed = !lightInRange(r.brightness, r.flashOn);

    out.pitchText = QString::number(r.pitch) + QChar(0x00B0);
    out.pitchRed = !pitchInRange(r.pitch);

    if (std::abs(r.pitch) <= kBarLimit) {
        out.moveBar = true;
        // Pitch 7 gives 188 - 17 = 171 and -7 gives 205. Past 59 degrees either way barY stays 0
        // and is not to be used.
        out.barY = kBarLevelY - (5 * r.pitch / 2);  // truncated toward zero
    }
    out.held = held(r);
    return out;
}

} // namespace AimIndicator
