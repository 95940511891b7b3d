// Capture benchmark. Three ways of turning the same lit 1920 x 1080 frames
// into H.264, in rounds that alternate so that a drift of the machine's speed
// touches all three alike:
//   encode alone  the project's encoder called back to back (cedarxutil),
//   pipeline      a whole recording pass through the real capture threads,
//                 camera unpaced, previews flowing as on the camera page,
//   ffmpeg        the same frames raw through ffmpeg's libx264 with the
//                 project's encoder settings, fed through a pipe from memory
//                 (checked: the option strings x264 writes into both streams,
//                 their SPS and PPS and where the headers stand).
// Each figure is the steady time per frame, start and end costs apart. Then
// paced passes at the camera's 30 frames a second count every lit frame the
// camera delivered that the file does not hold: by themselves, beside a busy
// loop on every processor and beside a writer filling the disk's queue.
// The whole runs twice, in a child process each: the stand-in hardware
// unplaced (the program's default) and on processors of its own.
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
#include <QDir>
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
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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
const int kDiskBlock = 1 << 20;         // the disk load's writes, 1 MB each,
const int kDiskSyncEvery = 8;           // flushed every 8 MB,
const qint64 kDiskFile = qint64(256) << 20;  // over a 256 MB file
const int kWidth = 1920, kHeight = 1080;
const size_t kFrameBytes = size_t(kWidth) * kHeight * 3 / 2;

// Targets.
const double kMaxOverEncode = 1.03;
const double kMaxOverFfmpeg = 0.97;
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

QStringList ffmpegArguments(int frames, const QString& out)
{
    // The project's encoder: ultrafast, zerolatency, 3072 kbit/s average,
    // key frames at most 30 apart, QP 10 to 45, CABAC, high profile, four
    // slice threads, 15 frames a second, NV21 input from standard input.
    return {"-nostdin", "-hide_banner", "-loglevel", "error", "-y",
            "-f", "rawvideo", "-pix_fmt", "nv21", "-s", QString("%1x%2").arg(kWidth).arg(kHeight),
            "-r", "15", "-i", "pipe:0", "-frames:v", QString::number(frames),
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

// Feeds `frames` frames of the raw file (on a memory file system, read
// already) into the pipe, going round the file; splice() hands the pages
// over without a copy, so ffmpeg's read of the pipe is its only input cost,
// as the camera's buffers cost the pipeline nothing.
void feed(int raw, int pipe, int frames)
{
    const qint64 total = qint64(kFrameBytes) * kFrames;
    qint64 left = qint64(kFrameBytes) * frames;
    loff_t at = 0;
    std::vector<char> copy;
    while (left > 0) {
        const size_t chunk = size_t(std::min<qint64>(left, total - at));
        ssize_t n = ::splice(raw, &at, pipe, nullptr, chunk, SPLICE_F_MOVE);
        if (n < 0 && errno == EINVAL) {
            // No splice on this file system: a copy, still from memory.
            copy.resize(chunk);
            n = ::pread(raw, copy.data(), chunk, at);
            if (n > 0)
                n = ::write(pipe, copy.data(), size_t(n));
            if (n > 0)
                at += n;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // ffmpeg ended
        left -= n;
        if (at >= total)
            at = 0;
    }
}

// One ffmpeg run: its wall time and the processor time it used.
Run runFfmpeg(int raw, int frames, const QString& out)
{
    std::vector<QByteArray> args = {"ffmpeg"};
    for (const QString& a : ffmpegArguments(frames, out))
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Run run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return run;
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    const double t = nowMs();
    pid_t pid = -1;
    int rc;
    {
        // ffmpeg runs on the whole machine, as it would by itself.
        const HardwareCores::Scope everyProcessor;
        rc = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return run;
    }
    std::thread feeder([raw, &fds, frames] {
        feed(raw, fds[1], frames);
        ::close(fds[1]);
    });
    int status = 0;
    rusage usage;
    const bool ended = wait4(pid, &status, 0, &usage) == pid;
    feeder.join();
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.wallMs = nowMs() - t;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return run;
}

// The H.264 units of an Annex B stream (or of a file that holds one), each
// without its start code.
std::vector<QByteArray> nalUnits(const QByteArray& stream)
{
    std::vector<QByteArray> units;
    int from = -1;
    for (int i = 0; i + 2 < stream.size(); ++i) {
        if (stream[i] != 0 || stream[i + 1] != 0 || stream[i + 2] != 1)
            continue;
        if (from >= 0) {
            int end = i;
            while (end > from && stream[end - 1] == 0)
                --end;
            units.push_back(stream.mid(from, end - from));
        }
        from = i + 3;
        i += 2;
    }
    if (from >= 0 && from < stream.size())
        units.push_back(stream.mid(from));
    return units;
}

struct StreamHeaders
{
    QByteArray sps, pps;  // the first of each
    int keyFrames = 0;
    int keyFramesWithHeaders = 0;  // key frames with an SPS and a PPS just before them
};

StreamHeaders streamHeaders(const QByteArray& stream)
{
    StreamHeaders h;
    bool sps = false, pps = false;
    for (const QByteArray& unit : nalUnits(stream)) {
        if (unit.isEmpty())
            continue;
        const int type = unit[0] & 0x1F;
        if (type == 7) {
            sps = true;
            if (h.sps.isEmpty())
                h.sps = unit;
        } else if (type == 8) {
            pps = true;
            if (h.pps.isEmpty())
                h.pps = unit;
        } else if (type == 5 || type == 1) {
            if (type == 5) {
                ++h.keyFrames;
                h.keyFramesWithHeaders += sps && pps;
            }
            sps = pps = false;
        }
    }
    return h;
}

// What differs between the two streams' encoder settings: the option
// strings x264 writes, the SPS and PPS, and whether every key frame carries
// them (what x264's repeat-headers does); empty when nothing does.
QString streamDifference(const QByteArray& ours, const QByteArray& theirs);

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

QString streamDifference(const QByteArray& ours, const QByteArray& theirs)
{
    QStringList diff;
    const QString options = settingsDifference(x264Options(ours), x264Options(theirs));
    if (!options.isEmpty())
        diff << options;
    const StreamHeaders a = streamHeaders(ours), b = streamHeaders(theirs);
    if (a.sps.isEmpty() || a.sps != b.sps)
        diff << QString("SPS (ours %1, ffmpeg's %2)").arg(QString::fromLatin1(a.sps.toHex()), QString::fromLatin1(b.sps.toHex()));
    if (a.pps.isEmpty() || a.pps != b.pps)
        diff << QString("PPS (ours %1, ffmpeg's %2)").arg(QString::fromLatin1(a.pps.toHex()), QString::fromLatin1(b.pps.toHex()));
    const auto repeated = [](const StreamHeaders& h) { return h.keyFrames > 0 && h.keyFramesWithHeaders == h.keyFrames; };
    if (repeated(a) != repeated(b))
        diff << QString("headers before every key frame: ours %1 of %2, ffmpeg's %3 of %4")
                    .arg(a.keyFramesWithHeaders).arg(a.keyFrames).arg(b.keyFramesWithHeaders).arg(b.keyFrames);
    return diff.join(", ");
}

void printSeries(const char* name, const Series& s, const char* unit, int digits = 2)
{
    std::printf("  %-34s %8.*f %s   (min %.*f, max %.*f)\n", name, digits, s.med(), unit, digits, s.min(), digits,
                s.max());
}

// A load beside the paced passes: a busy loop on every processor, or a
// writer that keeps the disk's queue full (1 MB writes, flushed every 8 MB).
class Load
{
public:
    enum Kind { None, Processors, Disk };
    Load(Kind kind, const QString& folder)
    {
        if (kind == Processors) {
            // On every processor, the stand-in hardware's too.
            const HardwareCores::Scope everyProcessor;
            const unsigned n = std::max(1u, std::thread::hardware_concurrency());
            for (unsigned i = 0; i < n; ++i)
                m_threads.emplace_back([this] {
                    volatile unsigned long spin = 0;
                    while (!m_stop.load(std::memory_order_relaxed))
                        ++spin;
                });
        } else if (kind == Disk) {
            const QByteArray path = QFile::encodeName(folder + "/disk-load");
            m_threads.emplace_back([this, path] {
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                if (fd < 0)
                    return;
                std::vector<char> block(kDiskBlock, 'x');
                qint64 at = 0;
                for (int n = 1; !m_stop.load(); ++n) {
                    if (::pwrite(fd, block.data(), block.size(), at) < 0)
                        break;
                    m_bytes += kDiskBlock;
                    at = (at + kDiskBlock) % kDiskFile;
                    if (n % kDiskSyncEvery == 0)
                        ::fdatasync(fd);
                }
                ::close(fd);
                ::unlink(path.constData());
            });
        }
    }
    ~Load()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    long long bytes() const { return m_bytes; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_bytes{0};
    std::vector<std::thread> m_threads;
};

struct PacedFigures
{
    int passes = 0;
    int nominal = 0;    // lit frames the LEDs were set for
    long lit = 0;       // lit frames the camera delivered (or found no buffer for)
    long cameraLost = 0;  // of those, the ones that found no buffer
    int written = 0;    // frames in the files
    double diskMbPerS = 0;
    long lost() const { return lit - written; }
};

PacedFigures pacedPasses(QApplication& app, StandinCamera& camera, VideoThread& video, const QString& path,
                         int passes, int loops, Load::Kind kind, const QString& folder)
{
    PacedFigures f;
    const Load load(kind, folder);
    const double t = nowMs();
    for (int i = 0; i < passes; ++i) {
        const StandinCamera::Stats before = camera.stats();
        const Pass p = recordPass(app, camera, video, loops, path);
        const StandinCamera::Stats after = camera.stats();
        f.lit += after.lit - before.lit + after.litDropped - before.litDropped;
        f.cameraLost += after.litDropped - before.litDropped;
        f.written += std::max(0, p.fileFrames);
        f.nominal += 18 * loops;
        ++f.passes;
    }
    f.diskMbPerS = load.bytes() / 1048576.0 / ((nowMs() - t) / 1000);
    return f;
}

void printPaced(const char* name, const PacedFigures& f)
{
    std::printf("  %s\n    %d passes: %ld lit frames delivered (%d nominal), %d in the files, %ld lost "
                "(%ld of them found no camera buffer)\n",
                name, f.passes, f.lit, f.nominal, f.written, f.lost(), f.cameraLost);
}

// The benchmark in one placement (this process's), printing its report.
int measure(int argc, char* argv[]);

// Runs this program again with the placement switch `on` or off, its report
// on this one's output; true when all its targets were met.
bool child(const char* self, bool on)
{
    std::vector<std::string> env;
    const std::string name = HardwareCores::kSwitch;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).compare(0, name.size() + 1, name + "=") != 0)
            env.push_back(*e);
    if (on)
        env.push_back(name + "=1");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string one = "--one";
    char* args[] = {const_cast<char*>(self), &one[0], nullptr};
    std::fflush(stdout);
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, envp.data()) != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--one") == 0)
        return measure(argc, argv);
    const bool unplaced = child(argv[0], false);
    std::printf("\n");
    const bool placed = child(argv[0], true);
    std::printf("\nstand-in hardware unplaced (the program's default): %s\n",
                unplaced ? "all targets met" : "TARGET MISSED");
    std::printf("stand-in hardware on processors of its own (%s=1): %s\n", HardwareCores::kSwitch,
                placed ? "all targets met" : "TARGET MISSED");
    std::printf("%s\n", unplaced && placed ? "all targets met" : "TARGET MISSED");
    return unplaced && placed ? 0 : 1;
}

namespace {

int measure(int argc, char* argv[])
{
    // As the program's main() does, before any thread starts.
    const bool placed = HardwareCores::keepProgramOff();
    const bool placementAsked = HardwareCores::switchedOn(std::getenv(HardwareCores::kSwitch));
    std::signal(SIGPIPE, SIG_IGN);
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

    // The lit frames once more, raw, for ffmpeg: in memory (a memory file
    // system where there is one), outside this process's own memory.
    QTemporaryDir memory(QDir("/dev/shm").exists() ? "/dev/shm/capture_benchmark-XXXXXX"
                                                   : root.path() + "/raw-XXXXXX");
    const QString raw = memory.path() + "/frames.nv21";
    {
        QFile f(raw);
        if (!memory.isValid() || !f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(raw));
            return 2;
        }
        std::vector<unsigned char> frame(kFrameBytes, 128);
        for (int k = 0; k < kFrames; ++k) {
            camera.renderFrame(frame.data(), true, uint32_t(k));
            f.write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
        }
    }
    const int rawFd = ::open(QFile::encodeName(raw).constData(), O_RDONLY | O_CLOEXEC);
    const QString ffOut = root.path() + "/ffmpeg.h264";

    Series encSteady, encOverhead, pipeSteady, pipeOverhead, pipeLeds, pipeFirst, ffSteady, ffOverhead, overEncode,
        overFfmpeg, encCpu, pipeCpu, ffCpu, cpuOverEncode, cpuOverFfmpeg;
    QByteArray ourStream, ffStream;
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

        const Run shortRun = runFfmpeg(rawFd, kSettle, ffOut);
        const Run longRun = runFfmpeg(rawFd, kFfmpegFrames, ffOut);
        if (shortRun.wallMs < 0 || longRun.wallMs < 0) {
            ++ffFailures;
            continue;
        }
        if (round == 0)
            ffStream = readFile(ffOut);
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
    ::close(rawFd);
    QFile::remove(raw);

    // Paced: the camera at 30 frames a second, a lit frame every second one.
    camera.setPaced(true);
    const PacedFigures quietRun = pacedPasses(app, camera, videoThread, video, kPacedPasses, kPacedLoops, Load::None, root.path());
    const PacedFigures busyRun = pacedPasses(app, camera, videoThread, video, kPacedPasses, kPacedLoops, Load::Processors, root.path());
    const PacedFigures diskRun = pacedPasses(app, camera, videoThread, video, kPacedPasses, kPacedLoops, Load::Disk, root.path());
    // A default pass as the operator records it: it ends at the sixth whole
    // second of the clock, so the file holds what came before.
    const PacedFigures defaultRun = pacedPasses(app, camera, videoThread, video, 1, kLedLoops, Load::None, root.path());

    cameraThread.requestInterruption();
    videoThread.requestInterruption();
    cameraThread.wait();
    videoThread.wait();

    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = usage.ru_maxrss / 1024.0;
    const QString difference = streamDifference(ourStream, ffStream);
    const double drawMs = camera.stats().fillNanos / 1e6 / std::max<long>(1, camera.stats().produced);

    std::printf("capture benchmark: %d rounds of %d lit 1920 x 1080 frames; load average %s before, %s after\n",
                kRounds, kFrames, qPrintable(loadBefore), qPrintable(loadAverage()));
    std::printf("stand-in camera sensor and video engine on processors of their own: %s\n",
                placed ? qPrintable(QString("yes (%1=1)").arg(HardwareCores::kSwitch))
                : placementAsked ? qPrintable(QString("no (%1=1, but fewer than 8 processors)").arg(HardwareCores::kSwitch))
                                 : qPrintable(QString("no (%1 not 1: the program's default)").arg(HardwareCores::kSwitch)));
    std::printf("steady time per frame (frames %d to %d), median of the rounds:\n", kSettle + 1, kFrames);
    printSeries("encode alone", encSteady, "ms");
    printSeries("pipeline (camera unpaced)", pipeSteady, "ms");
    printSeries("ffmpeg (frames piped from memory)", ffSteady, "ms");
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
    printSeries("pipeline / encode alone", overEncode, qPrintable(QString("x (target <= %1)").arg(kMaxOverEncode, 0, 'f', 2)), 3);
    printSeries("pipeline / ffmpeg", overFfmpeg, qPrintable(QString("x (target <= %1)").arg(kMaxOverFfmpeg, 0, 'f', 2)), 3);
    printSeries("processor time, pipeline / alone", cpuOverEncode, "x");
    printSeries("processor time, pipeline / ffmpeg", cpuOverFfmpeg, "x");
    std::printf("x264 settings of ours and ffmpeg's (option strings, SPS, PPS, headers at key frames): %s\n",
                difference.isEmpty() ? "identical" : qPrintable("differ: " + difference));
    std::printf("camera drawing (the camera's own thread): %.2f ms a frame\n", drawMs);
    std::printf("previews shown during the passes: %d\n", preview.shown);
    std::printf("pipeline passes short of %d frames: %d\n", kFrames, badPasses);
    if (ffFailures)
        std::printf("ffmpeg runs that failed: %d\n", ffFailures);
    std::printf("paced 30 fps, %d LED loops a pass; lost: lit frames delivered that the file does not hold:\n",
                kPacedLoops);
    printPaced("by itself (target 0 lost)", quietRun);
    printPaced("beside a busy loop on each processor (target 0 lost)", busyRun);
    printPaced(qPrintable(QString("beside a writer filling the disk's queue (%1 MB/s written; reported)")
                              .arg(diskRun.diskMbPerS, 0, 'f', 0)),
               diskRun);
    printPaced("a default pass, 5 loops (reported): it ends at the 6th whole second of its start, the LEDs "
               "with it; a frame still on its way then is lost",
               defaultRun);
    std::printf("peak memory: %.1f MB (target <= 150 MB)\n", peakMb);

    QStringList missed;
    if (badPasses || ffFailures)
        missed << "passes or ffmpeg runs incomplete";
    if (!difference.isEmpty())
        missed << "settings differ";
    if (overEncode.med() > kMaxOverEncode)
        missed << "pipeline / encode alone";
    if (overFfmpeg.med() > kMaxOverFfmpeg)
        missed << "pipeline / ffmpeg";
    if (quietRun.lost() != 0 || quietRun.written != quietRun.nominal)
        missed << "frames lost by themselves";
    if (busyRun.lost() != 0 || busyRun.written != busyRun.nominal)
        missed << "frames lost beside the busy loops";
    if (peakMb > kMaxPeakMb)
        missed << "peak memory";
    std::printf("%s\n", missed.isEmpty() ? "all targets met" : qPrintable("TARGET MISSED: " + missed.join(", ")));
    std::fflush(stdout);
    return missed.isEmpty() ? 0 : 1;
}

} // namespace
