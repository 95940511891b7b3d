/*
 * Turns raw readings into picture paths and decisions for the status row. Nothing is kept between
 * calls: the step shown last, the armed flag and the tick counter come from the caller, who must
 * feed the updated values into the next call. The step from batteryStep is what batteryPicture
 * maps to an image.
 */
#include "mainwindow/statusrow.h"

#include <algorithm>

namespace StatusRow {

QString signalPicture(int rssi)
{
    // Must come first, since 0 would otherwise pass as the strongest signal.
    if (rssi == 0)
        return QString();
    if (rssi >= -50)
        return QStringLiteral(":/png/history/wifi@2x.png");
    if (rssi >= -60)
        return QStringLiteral(":/png/history/wifi2@2x.png");
    if (rssi >= -70)
        return QStringLiteral(":/png/history/wifi3@2x.png");
    return QStringLiteral(":/png/history/wifi4@2x.png");
}

Battery batteryStep(int percent, bool charging, int previousStep, bool armed)
{
    Battery b;
    b.armed = armed;
    if (charging) {
        // The picture climbs from the level's step to full and starts again.
        int minimum = 0;
        if (percent >= 100)
            minimum = 5;
        else if (percent >= 80)
            minimum = 4;
        else if (percent >= 60)
            minimum = 3;
        else if (percent >= 40)
            minimum = 2;
        else if (percent >= 20)
            minimum = 1;
        // Adding 6 brings a negative step into 0..5 as well: -1 gives 0.
        const int next = ((previousStep % 6) + 6 + 1) % 6;
        // At 65 percent the minimum is 3, so the steps run 3, 4, 5, 3.
        b.step = std::max(next, minimum);
        return b;
    }
    if (percent >= 100)
        b.step = 5;
    else if (percent >= 80)
        b.step = 4;
    else if (percent >= 60)
        b.step = 3;
    else if (percent >= 40)
        b.step = 2;
    else
        b.step = percent >= 20 ? 1 : 0;
    // From 20 to 30 the flag stays as it was, so a reading wavering around 19 warns once.
    if (percent >= 31) {
        b.armed = true;
    } else if (percent <= 19 && armed) {
        b.armed = false;
        b.warn = true;
    }
    return b;
}

QString batteryPicture(int step)
{
    switch (step) {
    case 0: return QStringLiteral(":/png/history/battery0@2x.png");
    case 1: return QStringLiteral(":/png/history/battery2@2x.png");
    case 2: return QStringLiteral(":/png/history/battery4@2x.png");
    case 3: return QStringLiteral(":/png/history/battery6@2x.png");
    case 4: return QStringLiteral(":/png/history/battery8@2x.png");
    default: return QStringLiteral(":/png/history/battery@2x.png");
    }
}

bool tickDue(int& times, int limit)
{
    // With limit 3 and times 0, four calls count up and the fifth returns true.
    if (times > limit) {
        times = 0;
        return true;
    }
    ++times;
    return false;
}

} // namespace StatusRow
