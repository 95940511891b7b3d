#pragma once

#include <QString>

// Automatic start of a recording: counts the ticks in a row on which the aim
// is held while the camera previews; the 11th starts the recording.
namespace AutoStart {

constexpr int kHeldTicks = 10;

struct Step
{
    int count = 0;
    bool start = false;
};

// The count after one tick, and whether the recording starts now. A start
// counts again from 0: a recording that could not begin (no video file) is
// tried again only after as many held ticks again.
Step next(int count, bool previewing, bool held);

// Countdown shown while recording, from the seconds since the pass began:
// "3", "2", "1"; an empty text leaves the countdown as it is.
QString countdownText(long long elapsedSeconds);

} // namespace AutoStart
