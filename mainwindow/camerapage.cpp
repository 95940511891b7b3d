/*
 * open() starts a wait if a pass is recording or done, and ended() clears it at CaptureIdle.
 */
#include "mainwindow/camerapage.h"

#include "core/gdata.h"

bool PassWait::open(int captureState)
{
    m_waiting = captureState == CaptureRecording || captureState == CaptureDone;
    return !m_waiting;
}

bool PassWait::ended(int captureState)
{
    if (!m_waiting || captureState != CaptureIdle)
        return false;
    m_waiting = false;
    return true;
}
