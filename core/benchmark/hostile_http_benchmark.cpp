// Hostile analysis services against the upload's HTTP helper: for each kind
// of peer, the multipart upload with the real 92 s time-out runs in a child
// process of its own, which reports its time and its peak memory. Targets:
// every exchange ends within the time-out, none takes 64 MB or more.
#include "core/common.h"
#include "tests/support/hostileserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kTimeoutSeconds = 92;
constexpr double kPeakLimitMb = 64.0;

const char* const kModes[] = {"ok", "gzip", "redirect", "huge", "huge-unsized", "endless", "gzip-bomb",
                              "header-flood", "trickle", "trickle-headers"};

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// One upload against a server of that kind; prints "<ms> <peak MB> <reply bytes>".
int runCase(const QString& mode)
{
    qInstallMessageHandler(quiet);
    HostileHttpServer server(mode, QString(), QString(), QStringLiteral(PELORIN_SOURCE_TREE));
    if (server.port() <= 0)
        return 2;
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("pupil_video.avi"));
    QFile f(video);
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(2 << 20, 'v')) != (2 << 20))
        return 2;
    f.close();
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("student_info"), QStringLiteral("0__0__0__0"));
    common c;
    QElapsedTimer t;
    t.start();
    const QString reply = c.httpPostRequestWithFile(server.url(QStringLiteral("/production/AA")), kTimeoutSeconds,
                                                    fields, QStringLiteral("pupil_video"), video);
    std::printf("%lld %.1f %d\n", static_cast<long long>(t.elapsed()), peakMb(), int(reply.size()));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--case")
        return runCase(QString::fromLatin1(argv[2]));

    std::printf("%-16s %10s %10s %12s\n", "peer", "time (s)", "peak (MB)", "reply bytes");
    bool met = true;
    for (const char* mode : kModes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), QString::fromLatin1(mode)});
        if (!child.waitForFinished((kTimeoutSeconds + 30) * 1000) || child.exitCode() != 0) {
            child.kill();
            child.waitForFinished(5000);
            std::printf("%-16s did not finish\n", mode);
            met = false;
            continue;
        }
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        const double seconds = f.value(0).toDouble() / 1000.0;
        const double peak = f.value(1).toDouble();
        std::printf("%-16s %10.2f %10.1f %12s\n", mode, seconds, peak, f.value(2).constData());
        if (seconds > kTimeoutSeconds + 1 || peak >= kPeakLimitMb)
            met = false;
    }
    std::printf(met ? "all targets met\n" : "TARGET MISSED\n");
    return met ? 0 : 1;
}
