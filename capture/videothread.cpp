#include "capture/videothread.h"

#include "capture/cedarxutil.h"
#include "core/devicepath.h"
#include "core/fdwrite.h"
#include "core/gdata.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {
const char kLedLoop[] = "/sys/module/vfe_v4l2/parameters/led_loop";
const char kLedVal[] = "/sys/module/vfe_v4l2/parameters/led_val";
const int kPassSeconds = 6;
const int kFramesPerLoop = 18;
// How long a wait for the capture state lasts before the thread looks at
// its interruption flag.
const std::chrono::milliseconds kStateWait(100);
const std::chrono::milliseconds kQueueWait(10);

qint64 monotonicNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void sysfileWrite(const char* path, char* text)
{
    const QByteArray file = QFile::encodeName(DevicePath::path(QString::fromLocal8Bit(path)));
    // Truncated: a shorter value must not keep the tail of a longer one.
    const int fd = ::open(file.constData(), O_RDWR | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        qDebug("sysfileWrite[%s]error", path);
        return;
    }
    if (!FdWrite::writeAll(fd, text, std::strlen(text)))
        qDebug("sysfileWrite[%s]error", path);
    ::close(fd);
}

VideoThread::VideoThread() = default;

VideoThread::PassTimes VideoThread::lastPass() const
{
    std::lock_guard<std::mutex> lock(m_timesMutex);
    return m_lastPass;
}

void VideoThread::run()
{
    const bool cameraOpened = g_pData->V4l2DeviceOpen() == 1;
    if (cameraOpened) {
        qDebug("Camera open succeed");
    } else {
        g_pData->V4l2DeviceClose();
        qDebug("Camera open failed");
    }
    if (g_pData->m_bFlashOn) {
        g_pData->m_bFlashOn = false;
        g_pData->FlashOff();
    }
    // Without a file the warm-up pass is skipped; later passes open their own.
    const bool fileOpened = g_pData->AVIFileOpen() == 1;
    if (!fileOpened)
        qDebug("AVI File open failed");

    g_pData->m_nAutoStartCount = 0;
    g_pData->H264Emptyqueue();
    bool firstPass = false;
    if (cameraOpened && fileOpened) {
        g_pData->m_nCaptureState = CaptureRecording;
        firstPass = true;
    }

    while (!isInterruptionRequested()) {
        const int state = g_pData->m_nCaptureState;
        if (state == CaptureRecording) {
            runPass(firstPass);
            firstPass = false;
            continue;
        }
        // The camera page is up: the next pass finds its encoder open.
        // Elsewhere nothing is recorded soon and the encoder's memory goes.
        if (cedarxutil* encoder = g_pData->m_pCedarxUtil) {
            if (state == CapturePreview)
                encoder->PrepareH264CedarX();
            else if (state == CaptureIdle)
                encoder->ReleasePrepared();
        }
        g_pData->m_nCaptureState.waitWhile(state, kStateWait);
    }
}

void VideoThread::runPass(bool firstPass)
{
    PassTimes times;
    times.started = monotonicNanos();
    times.writes.reserve(size_t(kFramesPerLoop) * size_t(std::max(0, std::min(int(g_pData->m_nLedLoop), 100))));
    const time_t t0 = time(nullptr);
    cedarxutil* encoder = g_pData->m_pCedarxUtil;
    if (encoder)
        encoder->StartH264CedarX();

    QByteArray loops = QByteArray::number(g_pData->m_nLedLoop);
    char two[] = "2";
    sysfileWrite(kLedLoop, loops.data());
    sysfileWrite(kLedVal, two);
    g_pData->m_nRecordStartTime = int(time(nullptr));
    times.ledsOn = monotonicNanos();

    // 18 frames per LED loop, within 6 seconds by the clock.
    for (qint64 step = 0; step < qint64(kFramesPerLoop) * g_pData->m_nLedLoop; ++step) {
        bool written = false;
        while (time(nullptr) - t0 < kPassSeconds) {
            if (g_pData->H264Dequeue()) {
                g_pData->AVIFileWrite();
                written = true;
                times.writes.push_back(monotonicNanos());
                break;
            }
            // At most 10 ms, less when a frame comes sooner.
            g_pData->H264WaitForFrame(kQueueWait);
        }
        if (!written)
            break;  // the time is up: no later step would write
    }

    g_pData->AVIFileClose();
    if (encoder)
        encoder->CloseCedarX();
    g_pData->FlashOff();
    times.closed = monotonicNanos();
    {
        std::lock_guard<std::mutex> lock(m_timesMutex);
        m_lastPass = times;
    }
    g_pData->m_nCaptureState = CaptureDone;
    msleep(500);
    g_pData->H264Emptyqueue();
    if (firstPass)
        g_pData->m_nCaptureState = CaptureIdle;
    else
        emit video_thread_signal(0);
    msleep(500);
}
