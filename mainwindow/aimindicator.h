#pragma once

#include <QString>

// One tick's readings of the camera page.
struct AimReadings
{
    int distance = 0;    // cm
    int pitch = 0;       // degrees
    int brightness = 0;  // preview brightness
    bool flashOn = false;
};

// What the camera page shows for them: each reading's text and whether its
// red pair shows, the level bar's place and whether the aim is held.
struct AimIndicators
{
    QString distanceText;
    bool distanceRed = false;
    QString brightnessText;
    bool brightnessRed = false;
    QString pitchText;
    bool pitchRed = false;
    bool moveBar = false;  // false: the bar keeps its last place
    int barY = 0;
    bool held = false;
};

namespace AimIndicator {

constexpr int kBarX = 400;
constexpr int kBarWidth = 75;
constexpr int kBarHeight = 5;

bool distanceInRange(int distance);
bool pitchInRange(int pitch);
bool lightInRange(int brightness, bool flashOn);
// Pitch, distance and light all in range.
bool held(const AimReadings& readings);
AimIndicators evaluate(const AimReadings& readings);

} // namespace AimIndicator
