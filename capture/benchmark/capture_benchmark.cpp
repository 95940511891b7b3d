// Capture benchmark: x264 encode time per frame alone, whole-pipeline time
// per frame through the real threads (camera unpaced), frames dropped at the
// camera's paced 30 frames a second, and peak memory.
#include "capture/camerathread.h"
#include "capture/cedarxutil.h"
#include "capture/videosyscalls.h"
#include "capture/videothread.h"
#include "core/deviceroot.h"
#include "core/gdata.h"
#include "standin/camera_standin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <sys/resource.h>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

int aviFrames(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray h = f.read(52);
    return h.size() < 52 ? -1 : int(uchar(h[48]) | uchar(h[49]) << 8 | uchar(h[50]) << 16 | uchar(h[51]) << 24);
}

bool waitState(int state, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (g_pData->m_nCaptureState != state) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::usleep(500);
    }
    return true;
}

struct Pass
{
    double seconds = 0;
    int frames = 0;
    StandinCamera::Stats before, after;  // the camera while recording
};

// One operator pass; time from the start of recording to the closed file.
Pass recordPass(StandinCamera& camera, int ledLoop, const QString& video)
{
    g_pData->m_nCaptureState = CapturePreview;
    QThread::msleep(200);
    g_pData->AVIFileOpen();
    g_pData->H264Emptyqueue();
    g_pData->m_nLedLoop = ledLoop;
    Pass pass;
    pass.before = camera.stats();
    QElapsedTimer t;
    t.start();
    g_pData->m_nCaptureState = CaptureRecording;
    if (!waitState(CaptureDone, 15000))
        return pass;
    pass.seconds = t.nsecsElapsed() / 1e9;
    pass.after = camera.stats();
    pass.frames = aviFrames(video);
    QThread::msleep(1200);
    g_pData->m_nCaptureState = CaptureIdle;
    return pass;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("PELORIN_ROOT", QFile::encodeName(root.path()));
    DeviceRoot::prepare();
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QString video = root.path() + "/tmp/pupil_video.avi";

    StandinCamera camera;
    camera.setPaced(false);
    setVideoSyscalls(&camera);
    g_pData = new GData(nullptr);
    g_pData->Init(&app);
    if (!g_pData->V4l2DeviceOpen()) {
        std::fprintf(stderr, "camera did not open\n");
        return 2;
    }

    // 1. Encode alone: the same frames, only the encoder call timed.
    const int encodeFrames = 150;
    g_pData->m_pCedarxUtil->StartH264CedarX();
    qint64 encodeNanos = 0;
    int encoded = 0;
    while (encoded < encodeFrames) {
        if (!g_pData->V4l2DevicePullFrame())
            continue;
        QElapsedTimer t;
        t.start();
        encoded += g_pData->RAW2H264();
        encodeNanos += t.nsecsElapsed();
        g_pData->V4l2DevicePushFrame();
    }
    g_pData->m_pCedarxUtil->CloseCedarX();
    const double encodeMs = encodeNanos / 1e6 / encodeFrames;

    // 2. The whole pipeline, camera unpaced: 18 x 10 frames.
    g_pData->m_nLedLoop = 1;
    CameraThread cameraThread;
    VideoThread videoThread;
    cameraThread.start();
    videoThread.start();
    waitState(CaptureRecording, 5000);
    waitState(CaptureIdle, 15000);  // the warm-up pass

    const Pass unpaced = recordPass(camera, 10, video);
    const double fillMs = (unpaced.after.fillNanos - unpaced.before.fillNanos) / 1e6;
    const double pipelineMs = unpaced.frames > 0 ? unpaced.seconds * 1000.0 / unpaced.frames : 0;
    const double pipelineOwnMs = unpaced.frames > 0 ? (unpaced.seconds * 1000.0 - fillMs) / unpaced.frames : 0;

    // 3. Paced at 30 frames a second: 18 x 4 lit frames in 4.8 s.
    camera.setPaced(true);
    const Pass paced = recordPass(camera, 4, video);
    const StandinCamera::Stats& before = paced.before;
    const StandinCamera::Stats& after = paced.after;

    cameraThread.requestInterruption();
    videoThread.requestInterruption();
    cameraThread.wait();
    videoThread.wait();

    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = usage.ru_maxrss / 1024.0;
    const double overhead = encodeMs > 0 ? (pipelineOwnMs / encodeMs - 1.0) * 100.0 : 0;

    std::printf("x264 encode alone:            %.2f ms/frame (%d frames)\n", encodeMs, encodeFrames);
    std::printf("pipeline, camera unpaced:     %.2f ms/frame (%d frames in %.2f s)\n", pipelineMs, unpaced.frames,
                unpaced.seconds);
    std::printf("  of which camera drawing:    %.2f ms/frame (stand-in only; DMA on the device)\n",
                unpaced.frames > 0 ? fillMs / unpaced.frames : 0);
    std::printf("  pipeline without drawing:   %.2f ms/frame, %+.1f%% over the encode alone (target <= +10%%)\n",
                pipelineOwnMs, overhead);
    std::printf("paced 30 fps pass:            %d of 72 frames, %ld frames dropped, %ld lit frames dropped "
                "(target 0)\n",
                paced.frames, after.dropped - before.dropped, after.litDropped - before.litDropped);
    std::printf("peak memory:                  %.1f MB (target < 150 MB)\n", peakMb);

    const bool ok = unpaced.frames == 180 && overhead <= 10.0 && paced.frames == 72
                    && after.litDropped == before.litDropped && peakMb < 150.0;
    std::printf("%s\n", ok ? "all targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}
