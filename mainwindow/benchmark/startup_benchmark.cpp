// Start-up benchmark. First the program (in a fresh temporary device root)
// and a bare Qt Widgets window with the program's application attributes,
// launched in turn with the same environment, under a virtual X server (or
// the offscreen platform with --offscreen). Timed: the first painted page of
// each (Qt's "qt.widgets.painting" log of the first flush) and, for the
// program, its data-entry page ready for a tap: painted, then tapped in the
// name field through the window system, the keyboard opening on that tap
// (startup_probe.cpp, loaded into both).
// Then the main window's 200 ms tick on the camera page, with the stand-in
// camera and sensors, timed over 300 ticks in this process.
#include "app/startup.h"
#include "capture/benchmark/figures.h"
#include "core/application.h"
#include "core/deviceroot.h"
#include "core/gdata.h"
#include "core/messagehandler.h"
#include "core/resources.h"
#include "mainwindow/maindialog.h"

#include <QAbstractButton>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const double kMaxStartupRatio = 1.5;  // data-entry page over the bare window's first paint
const double kMaxTickMedianMs = 1.0;
const double kMaxTickMs = 5.0;
const int kStartupTimeoutMs = 20000;

using namespace Figures;

// The environment of this process with some variables replaced.
std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& set)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& kv : set)
            replaced = replaced || kv.first == name;
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& kv : set)
        env.push_back(kv.first + "=" + kv.second);
    return env;
}

struct Child
{
    pid_t pid = -1;
    int out = -1;  // read end of the child's standard error (or of a given fd)
};

// Starts a program in a process group of its own; its standard error (or the
// descriptor `fd`) goes into a pipe.
Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int fd = 2)
{
    Child child;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], fd);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (fd != 2)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int rc = posix_spawnp(&child.pid, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (rc != 0) {
        child.pid = -1;
        ::close(fds[0]);
        return child;
    }
    child.out = fds[0];
    return child;
}

void stop(Child& child)
{
    if (child.pid > 0) {
        ::kill(-child.pid, SIGKILL);
        while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (child.out >= 0)
        ::close(child.out);
    child = Child();
}

// The child's output, read line by line as it comes.
class Reader
{
public:
    explicit Reader(int fd)
        : m_fd(fd)
    {
    }

    // Reads until a line holds `marker`; the time of that line after
    // `start`, or -1 (time-out, end of output). The line goes to `seen`.
    double waitFor(const char* marker, double start, int timeoutMs, std::string* seen = nullptr)
    {
        for (;;) {
            const size_t at = m_buffer.find(marker);
            if (at != std::string::npos) {
                const double t = nowMs() - start;
                const size_t eol = m_buffer.find('\n', at);
                if (seen) {
                    const size_t before = at == 0 ? std::string::npos : m_buffer.rfind('\n', at - 1);
                    const size_t from = before == std::string::npos ? 0 : before + 1;
                    *seen = m_buffer.substr(from, eol == std::string::npos ? std::string::npos : eol - from);
                }
                m_buffer.erase(0, eol == std::string::npos ? m_buffer.size() : eol + 1);
                return t;
            }
            // Only the unfinished last line is kept.
            const size_t cut = m_buffer.rfind('\n');
            if (cut != std::string::npos)
                m_buffer.erase(0, cut + 1);
            const double left = start + timeoutMs - nowMs();
            if (left <= 0)
                return -1;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, int(left) + 1) <= 0)
                continue;
            char chunk[65536];
            const ssize_t n = ::read(m_fd, chunk, sizeof(chunk));
            if (n <= 0)
                return -1;
            m_buffer.append(chunk, size_t(n));
        }
    }

private:
    int m_fd;
    std::string m_buffer;
};

// Processor time a thread has run, in ms (the scheduler's own count, to the
// nanosecond); -1 when it cannot be read.
double threadCpuMs(pid_t pid, pid_t tid)
{
    QFile f(QString("/proc/%1/task/%2/schedstat").arg(pid).arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readLine().split(' ').value(0).toLongLong() / 1e6;
}

struct Launch
{
    double wallMs = -1;    // launch to the first flushed paint; negative: none
    double guiCpuMs = 0;   // the GUI thread's processor time until then
    double readyMs = -1;   // launch to the data-entry page ready for a tap; negative: not ready
    double switchedMs = -1;  // launch to the switch that brought the page up
    double shownMs = -1;     // launch to the main window's show event
    bool keyboard = false;   // the tap opened the keyboard
};

// One launch: the time from the start to the first flushed paint and, with
// `dataEntry`, on to the data-entry page ready for a tap.
Launch launch(const std::string& program, const std::vector<std::string>& env, bool dataEntry)
{
    Launch launch;
    const double start = nowMs();
    Child child = spawn({program}, env);
    if (child.pid < 0)
        return launch;
    Reader reader(child.out);
    launch.wallMs = reader.waitFor("Flushing QRegion(", start, kStartupTimeoutMs);
    launch.guiCpuMs = threadCpuMs(child.pid, child.pid);
    std::string line;
    if (dataEntry && launch.wallMs >= 0 && reader.waitFor("data-entry page: ", start, kStartupTimeoutMs, &line) >= 0) {
        double ready = 0, switched = 0, shown = 0;
        char what[32] = {};
        if (std::sscanf(line.c_str() + line.find("data-entry"), "data-entry page: ready %lf switched %lf shown %lf %31s",
                        &ready, &switched, &shown, what)
            == 4) {
            launch.readyMs = ready - start;
            launch.switchedMs = switched > 0 ? switched - start : -1;
            launch.shownMs = shown > 0 ? shown - start : -1;
            launch.keyboard = std::strcmp(what, "keyboard") == 0;
        }
    }
    stop(child);
    return launch;
}

// The virtual X server: its display number, or -1.
int startXvfb(Child* server)
{
    *server = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x600x24", "-nolisten", "tcp", "-noreset"},
                    environment({}), 3);
    if (server->pid < 0)
        return -1;
    std::string line;
    if (Reader(server->out).waitFor("\n", nowMs(), 10000, &line) < 0)
        return -1;
    return std::atoi(line.c_str());
}

struct TickFigures
{
    std::vector<double> ms;
    bool byButton = false;  // the camera page opened by its own button
    bool stayed = false;    // still the camera page in preview at the end
    int boxesClosed = 0;
};

// The main window of this process on its camera page; each tick timed.
TickFigures measureTicks(Application& app, int ticks)
{
    TickFigures figures;
    pelorinStartup(app);
    auto* dialog = new MainDialog(nullptr);
    dialog->show();

    // No box may stop the run: a modal one that opens is closed.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&figures] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            ++figures.boxesClosed;
        }
    });
    boxes.start(100);

    // The warm-up pass of the start ends in the idle state.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15000
           && !(waited.elapsed() > 2500 && g_pData->m_bCameraOpened && g_pData->m_nCaptureState == CaptureIdle))
        app.processEvents(QEventLoop::AllEvents, 20);

    // A child entered on the data-entry page, the clock synced, no automatic start.
    auto* base = dialog->findChild<QStackedWidget*>("stackedWidgetBase");
    auto* main = dialog->findChild<QStackedWidget*>("stackedWidgetMain");
    auto* withMenu = dialog->findChild<QStackedWidget*>("stackedWidgetWithMenu");
    if (base)
        base->setCurrentIndex(1);
    if (main)
        main->setCurrentIndex(0);
    if (withMenu)
        withMenu->setCurrentIndex(0);
    if (auto* name = dialog->findChild<QLineEdit*>("editName"))
        name->setText("Ada Lovelace");
    if (auto* date = dialog->findChild<QLineEdit*>("editDate"))
        date->setText("2018-05-01");
    g_pData->m_dateBirthday = QDate(2018, 5, 1);
    g_pData->m_bTimeSynced = true;
    g_pData->m_bAutoStart = false;
    QMetaObject::invokeMethod(dialog, "on_buttonCamera_clicked", Qt::DirectConnection);
    app.processEvents();
    figures.byButton = base && base->currentIndex() == 3 && g_pData->m_nCaptureState == CapturePreview;
    if (!figures.byButton) {
        // What the camera page's set-up does.
        if (base)
            base->setCurrentIndex(3);
        g_pData->m_nCaptureState = CapturePreview;
        g_pData->m_bPreviewRequest = true;
    }

    // The tick, timed around the window's own handler.
    QTimer* tick = nullptr;
    for (QTimer* t : dialog->findChildren<QTimer*>())
        if (QObject::disconnect(t, SIGNAL(timeout()), dialog, SLOT(on_timer())))
            tick = t;
    if (!tick)
        return figures;
    QEventLoop loop;
    QObject::connect(tick, &QTimer::timeout, [&] {
        const double start = nowMs();
        QMetaObject::invokeMethod(dialog, "on_timer", Qt::DirectConnection);
        figures.ms.push_back(nowMs() - start);
        if (int(figures.ms.size()) >= ticks)
            loop.quit();
    });
    loop.exec();
    figures.stayed = base && base->currentIndex() == 3 && g_pData->m_nCaptureState == CapturePreview;
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    bool offscreen = false;
    int runs = 9;
    int ticks = 300;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--offscreen")
            offscreen = true;
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--ticks" && i + 1 < argc)
            ticks = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--offscreen] [--runs N] [--ticks N]\n", argv[0]);
            return 2;
        }
    }
    const QString loadBefore = loadAverage();

    // 1. Start-up, the program and the bare window in turn.
    QTemporaryDir programRoot;
    const std::string rootPath = programRoot.path().toStdString();
    QDir().mkpath(programRoot.path() + "/run");
    QFile::setPermissions(programRoot.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The device knows its network: the start picture gives way to the
    // data-entry page at the window's first tick.
    QDir().mkpath(programRoot.path() + "/standin");
    {
        QFile state(programRoot.path() + "/standin/wpa_cli.json");
        if (!state.open(QIODevice::WriteOnly)
            || state.write("{\"status_raw\": \"bssid=02:1a:11:f0:00:99\\nfreq=2412\\nssid=clinic\\nid=0\\n"
                           "mode=station\\nkey_mgmt=WPA2-PSK\\nwpa_state=COMPLETED\\nip_address=192.168.1.23\\n\"}\n")
                   < 0) {
            std::fprintf(stderr, "cannot write the Wi-Fi client's state\n");
            return 2;
        }
    }
    Child server;
    std::vector<std::pair<std::string, std::string>> set = {
        {"PELORIN_ROOT", rootPath},
        {"XDG_RUNTIME_DIR", rootPath + "/run"},
        {"QT_LOGGING_RULES", "qt.widgets.painting=true"},
        // The probe that taps the data-entry page, in both programs.
        {"QT_PLUGIN_PATH", STARTUP_PROBE_PLUGINS},
        {"QT_QPA_GENERIC_PLUGINS", "pelorin-startupprobe"},
    };
    if (offscreen) {
        set.push_back({"QT_QPA_PLATFORM", "offscreen"});
    } else {
        const int display = startXvfb(&server);
        if (display < 0) {
            std::fprintf(stderr, "the virtual X server (Xvfb) did not start; --offscreen runs without it\n");
            stop(server);
            return 2;
        }
        set.push_back({"QT_QPA_PLATFORM", "xcb"});
        set.push_back({"DISPLAY", ":" + std::to_string(display)});
    }
    const std::vector<std::string> env = environment(set);

    const Launch firstStart = launch(PELORIN_PROGRAM, env, true);
    launch(STARTUP_BARE_WINDOW, env, false);  // the bare window's files into the cache too
    std::vector<double> program, bare, pairs, programCpu, bareCpu, cpuPairs, ready, switched, shown, readyPairs;
    int failures = firstStart.wallMs < 0 ? 1 : 0;
    int notReady = 0;
    for (int i = 0; i < runs; ++i) {
        const Launch a = launch(PELORIN_PROGRAM, env, true);
        const Launch b = launch(STARTUP_BARE_WINDOW, env, false);
        if (a.wallMs < 0 || b.wallMs < 0) {
            ++failures;
            continue;
        }
        if (a.readyMs < 0 || !a.keyboard) {
            ++notReady;
            continue;
        }
        program.push_back(a.wallMs);
        bare.push_back(b.wallMs);
        pairs.push_back(a.wallMs / b.wallMs);
        ready.push_back(a.readyMs);
        readyPairs.push_back(a.readyMs / b.wallMs);
        switched.push_back(a.switchedMs);
        shown.push_back(a.shownMs);
        programCpu.push_back(a.guiCpuMs);
        bareCpu.push_back(b.guiCpuMs);
        cpuPairs.push_back(a.guiCpuMs / b.guiCpuMs);
    }
    stop(server);
    const double ratio = median(bare) > 0 ? median(ready) / median(bare) : 0;
    const double paintRatio = median(bare) > 0 ? median(program) / median(bare) : 0;
    const double cpuRatio = median(bareCpu) > 0 ? median(programCpu) / median(bareCpu) : 0;

    // 2. The tick, in this process, on a root of its own.
    QTemporaryDir tickRoot;
    qputenv("PELORIN_ROOT", QFile::encodeName(tickRoot.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(programRoot.path() + "/run"));
    DeviceRoot::prepare();
    Application app(argc, argv);
    // The window's log goes where the device's goes; not on this report.
    std::fflush(stderr);
    const int savedStderr = ::dup(2);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(devNull, 2);
    qInstallMessageHandler(myMessageOutput);
    pelorinInitResources();
    const TickFigures tick = measureTicks(app, ticks);
    std::fflush(stderr);
    ::dup2(savedStderr, 2);

    std::printf("startup benchmark: %s; load average %s before, %s after\n",
                offscreen ? "offscreen platform" : "virtual X server", qPrintable(loadBefore),
                qPrintable(loadAverage()));
    std::printf("launch to the first painted page, %zu runs each, alternating; both raster-only, same "
                "environment:\n",
                program.size());
    std::printf("  program (kept root)        %8.1f ms   (min %.1f, max %.1f; the start picture)\n", median(program),
                minimum(program), maximum(program));
    std::printf("  bare Qt Widgets window     %8.1f ms   (min %.1f, max %.1f)\n", median(bare), minimum(bare),
                maximum(bare));
    std::printf("  ratio of the medians       %8.2f x    (pairs: median %.2f, min %.2f, max %.2f)\n", paintRatio,
                median(pairs), minimum(pairs), maximum(pairs));
    std::printf("  program's first start      %8.1f ms   (fresh root, laid on the way)\n", firstStart.wallMs);
    std::printf("launch to the program's data-entry page ready for a tap (the keyboard opened on it):\n");
    std::printf("  program (kept root)        %8.1f ms   (min %.1f, max %.1f)\n", median(ready), minimum(ready),
                maximum(ready));
    std::printf("    medians: main window shown at %.1f ms; its first 200 ms tick (started as it was made) asks "
                "the Wi-Fi client, switches from the start picture at %.1f ms; the page painted %.1f ms later\n",
                median(shown), median(switched), median(ready) - median(switched));
    std::printf("  over the bare window's first paint %5.2f x (target <= %.1f; pairs: median %.2f, min %.2f, max "
                "%.2f)\n",
                ratio, kMaxStartupRatio, median(readyPairs), minimum(readyPairs), maximum(readyPairs));
    std::printf("  program's first start      %8.1f ms   (%s)\n", firstStart.readyMs,
                firstStart.keyboard ? "keyboard opened" : "not ready for a tap");
    if (notReady)
        std::printf("  launches whose data-entry page did not open the keyboard on a tap: %d\n", notReady);
    std::printf("processor time of the GUI thread until then:\n");
    std::printf("  program                    %8.1f ms   (min %.1f, max %.1f)\n", median(programCpu),
                minimum(programCpu), maximum(programCpu));
    std::printf("  bare Qt Widgets window     %8.1f ms   (min %.1f, max %.1f)\n", median(bareCpu), minimum(bareCpu),
                maximum(bareCpu));
    std::printf("  ratio of the medians       %8.2f x    (pairs: median %.2f, min %.2f, max %.2f)\n", cpuRatio,
                median(cpuPairs), minimum(cpuPairs), maximum(cpuPairs));
    if (failures)
        std::printf("  launches without a painted page: %d\n", failures);
    std::printf("main window tick on the camera page, %zu ticks (camera page opened %s):\n", tick.ms.size(),
                tick.byButton ? "by its button" : "directly; its button did not open it");
    std::printf("  median                     %8.3f ms   (target <= %.1f)\n", median(tick.ms), kMaxTickMedianMs);
    std::printf("  maximum                    %8.3f ms   (target <= %.1f)\n", maximum(tick.ms), kMaxTickMs);
    if (!tick.stayed)
        std::printf("  the camera page did not stay up for the whole run\n");
    if (tick.boxesClosed)
        std::printf("  message boxes closed on the way: %d\n", tick.boxesClosed);

    const bool ok = failures == 0 && notReady == 0 && !program.empty() && ratio <= kMaxStartupRatio
                    && int(tick.ms.size()) >= ticks && tick.stayed && median(tick.ms) <= kMaxTickMedianMs
                    && maximum(tick.ms) <= kMaxTickMs;
    std::printf("%s\n", ok ? "all targets met" : "TARGET MISSED");
    std::fflush(stdout);
    // The window's threads never end: leave without destructors, as the program does.
    _exit(ok ? 0 : 1);
}
