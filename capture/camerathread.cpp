#include "capture/camerathread.h"

#include "capture/previewworker.h"
#include "core/gdata.h"

#include <chrono>

CameraThread::CameraThread() = default;

void CameraThread::run()
{
    int frame = 0;  // only its remainder by 3 matters
    static bool bFinishFlag = false;
    // Builds the previews while this thread encodes.
    PreviewWorker preview;
    while (!isInterruptionRequested()) {
        const int state = g_pData->m_nCaptureState;
        if (!g_pData->m_bCameraOpened) {
            msleep(100);
            continue;
        }
        if (state == CaptureIdle || state == CaptureDone) {
            // Wakes as soon as the state changes; looks at its interruption
            // flag at least every 100 ms.
            g_pData->m_nCaptureState.waitWhile(state, std::chrono::milliseconds(100));
            continue;
        }
        if (!g_pData->V4l2DevicePullFrame())
            continue;

        // The preview is started before the encode and runs beside it; the
        // frame goes back to the camera only once the preview has copied it.
        const bool encode = g_pData->m_nCaptureState == CaptureRecording && g_pData->m_nFrameMarker % 2 == 1;
        bool previewStarted = false;
        if (frame == 0) {
            if (bFinishFlag) {
                preview.waitDone();
                emit camera_thread_signal(0);
                bFinishFlag = false;
            } else if (g_pData->m_bPreviewRequest) {
                // The driver marks the frames the LEDs lit with odd values.
                g_pData->m_bPreviewLit = g_pData->m_nFrameMarker % 2 == 1;
                preview.start(static_cast<const unsigned char*>(g_pData->m_pFrameVir.load()), !encode);
                previewStarted = true;
                bFinishFlag = true;
            }
        }
        if (encode) {
            if (g_pData->RAW2H264())
                g_pData->H264Enqueue();
        }
        if (previewStarted)
            preview.waitCopied();
        g_pData->V4l2DevicePushFrame();
        frame = (frame + 1) % 3;
    }
}
