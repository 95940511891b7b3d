#pragma once

#include <QString>

// The status row of the main page: Wi-Fi signal picture, battery picture step
// and the low-battery warning, and the cadence of the page steps of the tick.
namespace StatusRow {

// Signal picture for the RSSI of the association (dBm); empty for 0 (none).
QString signalPicture(int rssi);

// One battery refresh. percent is the hub's reading (capacity plus 10),
// charging whether USB power is present, previousStep the step shown last,
// armed whether the warning may still be shown.
struct Battery
{
    int step = 5;        // 0..5
    bool armed = false;  // after this refresh
    bool warn = false;   // show the low-battery box now
};
Battery batteryStep(int percent, bool charging, int previousStep, bool armed);

// Picture of a battery step (0 empty .. 5 full).
QString batteryPicture(int step);

// A page step that runs every (limit + 2)th tick: true (and the counter back
// to 0) when the counter is above limit, else the counter is increased.
bool tickDue(int& times, int limit);

} // namespace StatusRow
