/*
 * Support code for capture tests: it sets up the global data object, gathers Qt log messages, and
 * examines recorded video files. Messages pass through a handler into a mutex-guarded list that
 * the test drains, so the handler must be installed before the messages of interest are logged.
 * Recordings are checked either by reading the AVI index bytes directly or by running ffprobe and
 * ffmpeg through one shared process helper.
 */
#include "tests/capture/capturetest.h"

#include "core/gdata.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>

namespace {
QMutex g_logMutex;
QStringList g_log;

void collect(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // A fatal message ends the process before the lock is taken, so it never reaches the list.
    if (type == QtFatalMsg)
        abort();
    QMutexLocker lock(&g_logMutex);
    g_log.append(msg);
}

QByteArray run(const QString& program, const QStringList& args, QByteArray* err, int* exitCode)
{
    QProcess p;
    p.start(program, args);
    // Failing to start or running past 60 seconds gives empty output and exit code -1, and leaves
    // err untouched.
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(1000);
        if (exitCode)
            *exitCode = -1;
        return QByteArray();
    }
    if (err)
        *err = p.readAllStandardError();
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}
} // namespace

void initCaptureHub(TestRoot*)
{
    // The application object must already exist and be a QApplication, or the cast hands Init a
    // null pointer.
    g_pData = new GData(nullptr);
    g_pData->Init(qobject_cast<QApplication*>(QCoreApplication::instance()));
}

void installLogCollector()
{
    qInstallMessageHandler(collect);
}

QStringList takeLog()
{
    // Copy and clear share one lock, so a message from another thread lands in this batch or the
    // next.
    QMutexLocker lock(&g_logMutex);
    QStringList lines = g_log;
    g_log.clear();
    return lines;
}

quint32 le32(const QByteArray& d, int at)
{
    // The uchar casts prevent sign extension: a byte of 0xFF must add 255, not set all the higher
    // bits.
    return quint32(uchar(d[at])) | quint32(uchar(d[at + 1])) << 8 | quint32(uchar(d[at + 2])) << 16
           | quint32(uchar(d[at + 3])) << 24;
}

QVector<AviIndexEntry> readAviIndex(const QByteArray& file)
{
    QVector<AviIndexEntry> entries;
    if (file.size() < 2048)
        return entries;
    // The size stored at 2040 counts from 2044, so a size of 1000 puts the index at 3044.
    const int p0 = int(le32(file, 2040)) + 2044;
    if (p0 + 8 > file.size() || file.mid(p0, 4) != "idx1")
        return entries;
    const int n = int(le32(file, p0 + 4)) / 16;
    // A truncated index yields only its complete 16-byte entries.
    for (int i = 0; i < n && p0 + 8 + 16 * (i + 1) <= file.size(); ++i) {
        const int at = p0 + 8 + 16 * i;
        entries.append({file.mid(at, 4), le32(file, at + 4), le32(file, at + 8), le32(file, at + 12)});
    }
    return entries;
}

QJsonObject probeVideo(const QString& path, QString* error)
{
    QByteArray err;
    int rc = 0;
    const QByteArray out = run(QStringLiteral("ffprobe"),
                               {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                "stream=codec_name,width,height,r_frame_rate,nb_read_frames,nb_frames", "-of", "json",
                                path},
                               &err, &rc);
    if (error)
        *error = QString::fromUtf8(err);
    const QJsonArray streams = QJsonDocument::fromJson(out).object().value("streams").toArray();
    return streams.isEmpty() ? QJsonObject() : streams.first().toObject();
}

QStringList probePacketFlags(const QString& path)
{
    const QByteArray out = run(QStringLiteral("ffprobe"),
                               {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags", "-of",
                                "csv=p=0", path},
                               nullptr, nullptr);
    QStringList flags = QString::fromUtf8(out).split('\n');
    flags.removeAll(QString());
    return flags;
}

QString decodeErrors(const QString& path, int* exitCode)
{
    QByteArray err;
    // Empty text alone does not prove a good decode, since ffmpeg failing to start also gives it;
    // check exitCode too.
    run(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"}, &err, exitCode);
    return QString::fromUtf8(err);
}
