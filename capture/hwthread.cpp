/*
 * Alternates the aiming sensors while the state is CapturePreview: one turn in four reads
 * distance, the others pitch, with 50 ms between turns.
 */
#include "capture/hwthread.h"

#include "core/gdata.h"

HWThread::HWThread() = default;

void HWThread::run()
{
    unsigned turn = 0;
    while (!isInterruptionRequested()) {
        if (g_pData->m_nCaptureState != CapturePreview) {
            msleep(100);
            continue;
        }
        if (turn % 4 == 0)
            g_pData->m_nDistance = g_pData->getDistance();
        else
            g_pData->m_nPitch = g_pData->getDOF();
        ++turn;
        msleep(50);
    }
}
