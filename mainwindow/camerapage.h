#pragma once

// What the camera page keeps from one preview or tick to the next.

// The light the camera page shows and judges by: the brightness of the last
// preview shown whose frame the infrared LEDs did not light (a lit frame says
// nothing about the room). Until one came, the value the page opened with.
class PreviewLight
{
public:
    void reset(int brightness) { m_brightness = brightness; }
    void shown(int brightness, bool lit)
    {
        if (!lit)
            m_brightness = brightness;
    }
    int brightness() const { return m_brightness; }

private:
    int m_brightness = 0;
};

// A camera page opened while a recording pass runs that the page did not
// start (the one of the start) waits for that pass to end before it
// previews: the pass ends in the idle state.
class PassWait
{
public:
    // The page opens with this capture state: true when it may preview now.
    bool open(int captureState);
    // At each tick: true once, when the pass waited for has ended.
    bool ended(int captureState);
    bool waiting() const { return m_waiting; }
    void cancel() { m_waiting = false; }

private:
    bool m_waiting = false;
};
