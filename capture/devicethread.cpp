/*
 * Runs its network and version jobs about once a second while capture is idle, and otherwise only
 * checks every 100 ms whether it is idle again.
 */
#include "capture/devicethread.h"

#include "core/gdata.h"

DeviceThread::DeviceThread() = default;

void DeviceThread::run()
{
    while (!isInterruptionRequested()) {
        if (g_pData->m_nCaptureState != CaptureIdle) {
            msleep(100);
            continue;
        }
        // Reads and clears the request in one step, so one made during the query survives to the
        // next round.
        if (g_pData->m_bWifiRefresh.exchange(false)) {
            const QString info = g_pData->getWIFIInfo();
            if (!info.isEmpty()) {
                emit device_thread_signal(info);
                msleep(1000);
            }
        }
        g_pData->getRSSI();
        g_pData->timerInternetTime();
        g_pData->timerVersionCheck();
        msleep(1000);
    }
}
