// Capture benchmark. Three ways of turning the same lit 1920 x 1080 frames
// into H.264, in rounds that alternate so that a drift of the machine's speed
// touches all three alike:
//   encode alone  the project's encoder called back to back (cedarxutil),
//   pipeline      a whole recording pass through the real capture threads,
//                 camera unpaced, previews flowing as on the camera page,
//   ffmpeg        the same frames raw from a file through ffmpeg's libx264
//                 with the project's encoder settings (checked: the option
//                 strings x264 writes into both streams must be identical).
// Each figure is the steady time per frame, start and end costs apart. Then
// paced passes at the camera's 30 frames a second count dropped lit frames.
#include "capture/benchmark/figures.h"
#include "capture/camerathread.h"
#include "capture/cedarxutil.h"
#include "capture/videosyscalls.h"
#include "capture/videothread.h"
#include "core/deviceroot.h"
#include "core/gdata.h"
#include "standin/camera_standin.h"
#include "standin/hardwarecores.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using namespace Figures;

const int kRounds = 7;
const int kLedLoops = 5;                // a default pass: 90 lit frames
const int kFrames = 18 * kLedLoops;
// The steady part: the frames after the first LED loop, when the encoder's
// rate control has settled; the same frames for all three.
const int kSettle = 18;
// ffmpeg's long run goes through the frames three times: its start-up alone
// (about a fifth of a second, and never the same twice) would otherwise
// blur its time per frame.
const int kFfmpegFrames = 3 * kFrames;
const int kPacedPasses = 3;
const int kPacedLoops = 4;              // 72 lit frames in 4.8 s, within the 6 s limit
const int kWidth = 1920, kHeight = 1080;
const size_t kFrameBytes = size_t(kWidth) * kHeight * 3 / 2;

// Targets.
const double kMaxOverEncode = 1.10;
const double kMaxOverFfmpeg = 1.00;
const double kMaxPeakMb = 150.0;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Processor time of the whole process (all its threads), in ms.
double processCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Series
{
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double med() const { return median(values); }
    double min() const { return minimum(values); }
    double max() const { return maximum(values); }
};

// The option string x264 writes into its stream ("cabac=1 ref=1 ...").
QString x264Options(const QByteArray& stream)
{
    const int at = stream.indexOf("options: ");
    if (at < 0)
        return QString();
    int end = at + 9;
    while (end < stream.size() && uchar(stream[end]) >= 0x20 && uchar(stream[end]) < 0x7F)
        ++end;
    return QString::fromLatin1(stream.mid(at + 9, end - at - 9));
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int aviFrames(const QString& path)
{
    const QByteArray h = readFile(path).left(52);
    return h.size() < 52 ? -1 : int(uchar(h[48]) | uchar(h[49]) << 8 | uchar(h[50]) << 16 | uchar(h[51]) << 24);
}

// Lets the GUI thread's events run until the capture state leaves `state`.
bool waitWhileState(QApplication& app, int state, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (g_pData->m_nCaptureState == state) {
        if (t.elapsed() > timeoutMs)
            return false;
        app.processEvents();
        g_pData->m_nCaptureState.waitWhile(state, std::chrono::milliseconds(5));
    }
    return true;
}

void runEvents(QApplication& app, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        app.processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

struct Phase
{
    double steadyMs = 0;  // per frame, frames kSettle + 1 .. kFrames
    double cpuMs = 0;     // processor time per frame of the same frames
    double totalMs = 0;   // start to end
    double overheadMs() const { return totalMs - kFrames * steadyMs; }
    int frames = 0;
};

// Camera-sized buffers with neutral chroma, the frames drawn ahead of use as
// the camera's buffers are.
struct FrameRing
{
    explicit FrameRing(StandinCamera& camera)
        : m_camera(camera)
        , m_buffers(5, std::vector<unsigned char>(kFrameBytes, 128))
    {
    }
    unsigned char* frame(int k)
    {
        // Frame k + 4 is drawn now, frame k was drawn four frames ago.
        if (k == 0)
            for (int i = 0; i < 4; ++i)
                draw(i);
        draw(k + 4);
        return m_buffers[size_t(k % 5)].data();
    }
    void draw(int k) { m_camera.renderFrame(m_buffers[size_t(k % 5)].data(), true, uint32_t(k)); }

    StandinCamera& m_camera;
    std::vector<std::vector<unsigned char>> m_buffers;
};

// One run of the encoder alone.
Phase encodeAlone(StandinCamera& camera, QByteArray* stream)
{
    cedarxutil encoder(kWidth, kHeight, kWidth, kHeight);
    FrameRing ring(camera);
    std::vector<unsigned char> out(size_t(kWidth) * kHeight / 2);
    Phase phase;
    double t = nowMs();
    encoder.StartH264CedarX();
    double total = nowMs() - t;
    double steady = 0;
    for (int k = 0; k < kFrames; ++k) {
        unsigned char* frame = ring.frame(k);
        unsigned char key = 0;
        int size = 0;
        const double cpu = processCpuMs();
        t = nowMs();
        const int ok = encoder.H264_proc_frame_phy(frame, nullptr, out.data(), &key, &size);
        const double spent = nowMs() - t;
        phase.frames += ok;
        total += spent;
        if (k >= kSettle) {
            steady += spent;
            phase.cpuMs += processCpuMs() - cpu;
        }
        if (ok && stream)
            stream->append(reinterpret_cast<const char*>(out.data()), size);
    }
    t = nowMs();
    encoder.CloseCedarX();
    phase.totalMs = total + nowMs() - t;
    phase.steadyMs = steady / (kFrames - kSettle);
    phase.cpuMs /= kFrames - kSettle;
    return phase;
}

// The main window's half of the preview exchange.
class PreviewPeer : public QObject
{
public:
    int shown = 0;
    void onPreview()
    {
        g_pData->m_bPreviewRequest = false;
        ++shown;
        QTimer::singleShot(15, this, [] { g_pData->m_bPreviewRequest = true; });
    }
};

struct Pass
{
    Phase phase;
    double ledsOnMs = 0;      // record press to the pass's LEDs
    double firstFrameMs = 0;  // record press to the first frame in the file
    double cpuMs = 0;         // processor time from record to done, the camera's drawing left out
    int fileFrames = 0;
};

// One operator pass: camera page, file opened, queue emptied, record.
Pass recordPass(QApplication& app, StandinCamera& camera, VideoThread& video, int ledLoop, const QString& path)
{
    Pass pass;
    g_pData->m_nCaptureState = CapturePreview;
    g_pData->m_bPreviewRequest = true;
    runEvents(app, 300);
    g_pData->AVIFileOpen();
    g_pData->H264Emptyqueue();
    g_pData->m_nLedLoop = ledLoop;
    const qint64 press = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    const double cpu = processCpuMs() - camera.drawerCpuNanos() / 1e6;
    g_pData->m_nCaptureState = CaptureRecording;
    if (!waitWhileState(app, CaptureRecording, 15000))
        return pass;
    pass.cpuMs = processCpuMs() - camera.drawerCpuNanos() / 1e6 - cpu;
    const VideoThread::PassTimes times = video.lastPass();
    Phase& p = pass.phase;
    const std::vector<qint64>& w = times.writes;
    p.frames = int(w.size());
    if (p.frames == kFrames)
        p.steadyMs = (w[kFrames - 1] - w[kSettle - 1]) / 1e6 / (kFrames - kSettle);
    if (!w.empty())
        pass.firstFrameMs = (w.front() - press) / 1e6;
    p.totalMs = (times.closed - press) / 1e6;
    pass.ledsOnMs = (times.ledsOn - press) / 1e6;
    pass.fileFrames = aviFrames(path);
    runEvents(app, 700);  // the thread's own wait and the emptied queue
    g_pData->m_bPreviewRequest = false;
    g_pData->m_nCaptureState = CaptureIdle;
    runEvents(app, 50);
    return pass;
}

QStringList ffmpegArguments(const QString& raw, int frames, const QString& out)
{
    // The project's encoder: ultrafast, zerolatency, 3072 kbit/s average,
    // key frames at most 30 apart, QP 10 to 45, CABAC, high profile, four
    // slice threads, 15 frames a second, NV21 input.
    return {"-nostdin", "-hide_banner", "-loglevel", "error", "-y",
            "-f", "rawvideo", "-pix_fmt", "nv21", "-s", QString("%1x%2").arg(kWidth).arg(kHeight),
            "-r", "15", "-stream_loop", "-1", "-i", raw, "-frames:v", QString::number(frames),
            "-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency", "-profile:v", "high",
            "-threads", "4", "-thread_type", "slice",
            "-x264-params", "keyint=30:min-keyint=1:bitrate=3072:qpmin=10:qpmax=45:cabac=1",
            "-f", "h264", out};
}

struct Run
{
    double wallMs = -1;  // negative: it failed
    double cpuMs = 0;
};

// One ffmpeg run: its wall time and the processor time it used.
Run runFfmpeg(const QString& raw, int frames, const QString& out)
{
    std::vector<QByteArray> args = {"ffmpeg"};
    for (const QString& a : ffmpegArguments(raw, frames, out))
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Run run;
    const double t = nowMs();
    pid_t pid = -1;
    // ffmpeg runs on the whole machine, as it would by itself.
    const HardwareCores::Scope everyProcessor;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.wallMs = nowMs() - t;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return run;
}

QString settingsDifference(const QString& ours, const QString& theirs)
{
    if (ours.isEmpty() || theirs.isEmpty())
        return "option string missing";
    const QStringList a = ours.split(' ', Qt::SkipEmptyParts), b = theirs.split(' ', Qt::SkipEmptyParts);
    QStringList diff;
    for (const QString& o : a)
        if (!b.contains(o))
            diff << "ours " + o;
    for (const QString& o : b)
        if (!a.contains(o))
            diff << "ffmpeg " + o;
    return diff.join(", ");
}

void printSeries(const char* name, const Series& s, const char* unit)
{
    std::printf("  %-34s %8.2f %s   (min %.2f, max %.2f)\n", name, s.med(), unit, s.min(), s.max());
}

} // namespace

int main(int argc, char* argv[])
{
    // As the program's main() does, before any thread starts.
    const bool placed = HardwareCores::keepProgramOff();
    // Large blocks go back to the system when freed, so that the peak is what
    // lives at one time, not what the allocator kept from earlier rounds.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("PELORIN_ROOT", QFile::encodeName(root.path()));
    DeviceRoot::prepare();
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QString video = root.path() + "/tmp/pupil_video.avi";
    const QString loadBefore = loadAverage();

    StandinCamera camera;
    camera.setPaced(false);
    setVideoSyscalls(&camera);
    g_pData = new GData(nullptr);
    g_pData->Init(&app);
    g_pData->m_nLedLoop = 1;
    CameraThread cameraThread;
    VideoThread videoThread;
    PreviewPeer preview;
    QObject::connect(&cameraThread, &CameraThread::camera_thread_signal, &preview, &PreviewPeer::onPreview,
                     Qt::QueuedConnection);
    cameraThread.start();
    videoThread.start();
    // The warm-up pass of the start opens the camera and ends idle.
    if (!waitWhileState(app, CaptureIdle, 5000) || !waitWhileState(app, CaptureRecording, 15000)
        || !g_pData->m_bCameraOpened) {
        std::fprintf(stderr, "camera did not open\n");
        return 2;
    }
    runEvents(app, 700);

    // The lit frames once more, raw, for ffmpeg.
    const QString raw = root.path() + "/frames.nv21";
    {
        QFile f(raw);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(raw));
            return 2;
        }
        std::vector<unsigned char> frame(kFrameBytes, 128);
        for (int k = 0; k < kFrames; ++k) {
            camera.renderFrame(frame.data(), true, uint32_t(k));
            f.write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
        }
    }
    const QString ffOut = root.path() + "/ffmpeg.h264";

    Series encSteady, encOverhead, pipeSteady, pipeOverhead, pipeLeds, pipeFirst, ffSteady, ffOverhead, overEncode,
        overFfmpeg, encCpu, pipeCpu, ffCpu, cpuOverEncode, cpuOverFfmpeg;
    QByteArray ourStream;
    QString ffOptions;
    int badPasses = 0;
    int ffFailures = 0;
    for (int round = 0; round < kRounds; ++round) {
        const Phase e = encodeAlone(camera, round == 0 ? &ourStream : nullptr);
        encSteady.add(e.steadyMs);
        encOverhead.add(e.overheadMs());
        encCpu.add(e.cpuMs);

        // A one-loop pass and a default one: their difference is the
        // processor time of the steady frames.
        const Pass first = recordPass(app, camera, videoThread, 1, video);
        const Pass p = recordPass(app, camera, videoThread, kLedLoops, video);
        const double pipelineCpu = (p.cpuMs - first.cpuMs) / (kFrames - kSettle);
        pipeCpu.add(pipelineCpu);
        if (p.phase.frames != kFrames || p.fileFrames != kFrames)
            ++badPasses;
        pipeSteady.add(p.phase.steadyMs);
        pipeOverhead.add(p.phase.overheadMs());
        pipeLeds.add(p.ledsOnMs);
        pipeFirst.add(p.firstFrameMs);

        const Run shortRun = runFfmpeg(raw, kSettle, ffOut);
        const Run longRun = runFfmpeg(raw, kFfmpegFrames, ffOut);
        if (shortRun.wallMs < 0 || longRun.wallMs < 0) {
            ++ffFailures;
            continue;
        }
        if (round == 0)
            ffOptions = x264Options(readFile(ffOut));
        const double ffPerFrame = (longRun.wallMs - shortRun.wallMs) / (kFfmpegFrames - kSettle);
        const double ffCpuPerFrame = (longRun.cpuMs - shortRun.cpuMs) / (kFfmpegFrames - kSettle);
        ffSteady.add(ffPerFrame);
        ffOverhead.add(longRun.wallMs - kFfmpegFrames * ffPerFrame);
        ffCpu.add(ffCpuPerFrame);
        cpuOverEncode.add(pipelineCpu / e.cpuMs);
        cpuOverFfmpeg.add(pipelineCpu / ffCpuPerFrame);
        overEncode.add(p.phase.steadyMs / e.steadyMs);
        overFfmpeg.add(p.phase.steadyMs / ffPerFrame);
    }

    // Paced: the camera at 30 frames a second, a lit frame every second one.
    camera.setPaced(true);
    long litDropped = 0, dropped = 0;
    int pacedFrames = 0;
    bool pacedComplete = true;
    for (int i = 0; i < kPacedPasses; ++i) {
        const StandinCamera::Stats before = camera.stats();
        const Pass p = recordPass(app, camera, videoThread, kPacedLoops, video);
        const StandinCamera::Stats after = camera.stats();
        litDropped += after.litDropped - before.litDropped;
        dropped += after.dropped - before.dropped;
        pacedFrames += p.fileFrames;
        pacedComplete = pacedComplete && p.fileFrames == 18 * kPacedLoops;
    }

    cameraThread.requestInterruption();
    videoThread.requestInterruption();
    cameraThread.wait();
    videoThread.wait();

    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = usage.ru_maxrss / 1024.0;
    const QString difference = settingsDifference(x264Options(ourStream), ffOptions);
    const double drawMs = camera.stats().fillNanos / 1e6 / std::max<long>(1, camera.stats().produced);

    std::printf("capture benchmark: %d rounds of %d lit 1920 x 1080 frames; load average %s before, %s after\n",
                kRounds, kFrames, qPrintable(loadBefore), qPrintable(loadAverage()));
    std::printf("stand-in camera sensor and video engine on processors of their own: %s\n",
                placed ? "yes" : "no (fewer than 8 processors)");
    std::printf("steady time per frame (frames %d to %d), median of the rounds:\n", kSettle + 1, kFrames);
    printSeries("encode alone", encSteady, "ms");
    printSeries("pipeline (camera unpaced)", pipeSteady, "ms");
    printSeries("ffmpeg -c:v libx264", ffSteady, "ms");
    std::printf("processor time per frame (same frames; the camera's drawing left out):\n");
    printSeries("encode alone", encCpu, "ms");
    printSeries("pipeline (camera unpaced)", pipeCpu, "ms");
    printSeries("ffmpeg -c:v libx264", ffCpu, "ms");
    std::printf("start and end costs (a run's time beyond %d x its steady time):\n", kFrames);
    printSeries("encode alone (open, settle, close)", encOverhead, "ms");
    printSeries("pipeline (record to closed file)", pipeOverhead, "ms");
    printSeries("ffmpeg (whole process, 270 frames)", ffOverhead, "ms");
    std::printf("pipeline latencies:\n");
    printSeries("record to the pass's LEDs", pipeLeds, "ms (a frame is 33 ms)");
    printSeries("record to the first frame written", pipeFirst, "ms");
    std::printf("ratios, median of the rounds' ratios:\n");
    printSeries("pipeline / encode alone", overEncode, "x (target <= 1.10)");
    printSeries("pipeline / ffmpeg", overFfmpeg, "x (target <= 1.00)");
    printSeries("processor time, pipeline / alone", cpuOverEncode, "x");
    printSeries("processor time, pipeline / ffmpeg", cpuOverFfmpeg, "x");
    std::printf("x264 settings of ours and ffmpeg's: %s\n",
                difference.isEmpty() ? "identical" : qPrintable("differ: " + difference));
    std::printf("camera drawing (the camera's own thread): %.2f ms a frame\n", drawMs);
    std::printf("previews shown during the passes: %d\n", preview.shown);
    std::printf("pipeline passes short of %d frames: %d\n", kFrames, badPasses);
    if (ffFailures)
        std::printf("ffmpeg runs that failed: %d\n", ffFailures);
    std::printf("paced 30 fps: %d passes, %d of %d lit frames recorded, %ld frames dropped, %ld lit frames "
                "dropped (target 0)\n",
                kPacedPasses, pacedFrames, kPacedPasses * 18 * kPacedLoops, dropped, litDropped);
    std::printf("peak memory: %.1f MB (target <= 150 MB)\n", peakMb);

    const bool ok = badPasses == 0 && ffFailures == 0 && difference.isEmpty() && overEncode.med() <= kMaxOverEncode
                    && overFfmpeg.med() <= kMaxOverFfmpeg && litDropped == 0 && pacedComplete
                    && peakMb <= kMaxPeakMb;
    std::printf("%s\n", ok ? "all targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}
