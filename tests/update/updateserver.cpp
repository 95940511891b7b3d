/*
 * Runs a local HTTPS update server for tests, plus helpers that make its packages and run the
 * start script. The constructor makes a certificate and an empty www folder in a temporary
 * directory; build() fills that folder, start() launches the Python server and learns its port,
 * and trust() then writes the device settings that lead a client there. So trust(), host() and
 * base() are of use after start() has succeeded, because they read the port it stored. The
 * external tools run through runTool(), except the long-lived server and the start script, which
 * have a QProcess of their own.
 */
#include "tests/update/updateserver.h"

#include "core/devicepath.h"
#include "core/devicesettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>

// A return of -1 covers a program that did not start, one killed at the timeout and one that
// crashed. In the first two cases output is left untouched; after a crash it holds what was
// printed before.
int runTool(const QString& program, const QStringList& args, QByteArray* output, int timeoutMs,
            const QString& workDir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return -1;
    // Closing standard input gives the tool an end of file, so one that reads from it ends instead
    // of waiting until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return -1;
    }
    if (output)
        *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

UpdateServer::UpdateServer()
{
    runTool(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
             m_dir.filePath(QStringLiteral("cert.pem")), QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=IP:127.0.0.1")});
    QDir().mkpath(m_dir.filePath(QStringLiteral("www")));
}

// The server is ended before the members are destroyed, so it no longer uses m_dir when that
// folder is deleted.
UpdateServer::~UpdateServer()
{
    stop();
}

static QString toolPath()
{
    return DevicePath::toolsDir() + QStringLiteral("/update-server");
}

// extra is appended behind the fixed arguments. The tool's output shows up only in the warning for
// a failed build.
bool UpdateServer::build(const QString& version, const QStringList& extra)
{
    QByteArray out;
    const int rc = runTool(QStringLiteral("/usr/bin/python3"),
                           QStringList{toolPath(), QStringLiteral("build"), m_dir.filePath(QStringLiteral("www")),
                                       QStringLiteral("--version"), version} + extra,
                           &out);
    if (rc != 0)
        qWarning("update-server build: %s", out.constData());
    return rc == 0;
}

bool UpdateServer::start(const QStringList& extra)
{
    // Standard output must carry the port line alone, so standard error is kept apart from it.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{toolPath(), QStringLiteral("serve"), m_dir.filePath(QStringLiteral("www")),
                                QStringLiteral("--cert"), m_dir.filePath(QStringLiteral("cert.pem")),
                                QStringLiteral("--key"), m_dir.filePath(QStringLiteral("key.pem")),
                                QStringLiteral("--log"), m_dir.filePath(QStringLiteral("requests.log"))}
                        + extra);
    if (!m_process.waitForStarted(5000))
        return false;
    QElapsedTimer t;
    t.start();
    QByteArray line;
    // The port line may arrive in pieces, so output is gathered until a line break, for about 15
    // seconds at most. The 500 ms waits let the loop notice early that the server has ended.
    while (t.elapsed() < 15000 && !line.contains('\n')) {
        if (!m_process.waitForReadyRead(500) && m_process.state() == QProcess::NotRunning)
            break;
        line += m_process.readAllStandardOutput();
    }
    // With "PORT 40123\n" the text from index 5 on is "40123\n", trimmed to 40123. Text that is
    // not a number gives 0, which counts as a failed start. After a failure here a running process
    // stays until stop() or the destructor.
    if (!line.startsWith("PORT "))
        return false;
    m_port = quint16(line.mid(5).trimmed().toUInt());
    return m_port != 0;
}

void UpdateServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void UpdateServer::trust() const
{
    trustAt(m_port);
}

// The port may differ from the server's own, for a listener of the test that uses the same
// certificate.
void UpdateServer::trustAt(int port) const
{
    const QString bundle = DevicePath::appDir() + QStringLiteral("/CAMCFG/update-ca.pem");
    QDir().mkpath(QFileInfo(bundle).absolutePath());
    // QFile::copy() refuses to overwrite, so a bundle of an earlier run has to go first or the old
    // certificate would stay trusted.
    QFile::remove(bundle);
    QFile::copy(m_dir.filePath(QStringLiteral("cert.pem")), bundle);
    DeviceSettings::setValue(QStringLiteral("tls/ca_bundle"), QStringLiteral("update-ca.pem"));
    DeviceSettings::setValue(QStringLiteral("update/host"), QStringLiteral("127.0.0.1:%1").arg(port));
}

// Changes the host alone and leaves tls/ca_bundle as it is, so a test can point at the server
// without trusting its certificate.
void UpdateServer::setHost() const
{
    DeviceSettings::setValue(QStringLiteral("update/host"), host());
}

QString UpdateServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString UpdateServer::base(const QString& region) const
{
    return QStringLiteral("https://%1/v2_q52/%2/").arg(host(), region);
}

QString UpdateServer::file(const QString& name, const QString& region) const
{
    return m_dir.filePath(QStringLiteral("www/v2_q52/") + region + QLatin1Char('/') + name);
}

void UpdateServer::writeFile(const QString& name, const QByteArray& content, const QString& region) const
{
    const QString p = file(name, region);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

QStringList UpdateServer::requests() const
{
    QFile f(m_dir.filePath(QStringLiteral("requests.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The line break at the end of the log leaves an empty last piece: "a\nb\n" splits into three,
    // of which two are kept.
    lines.removeAll(QString());
    return lines;
}

int runStartScript(const QString& shell, const QString& root, QByteArray* output)
{
    const QString dir = root + QStringLiteral("/root");
    QDir().mkpath(dir);
    const QString script = dir + QStringLiteral("/start_pelorin.sh");
    // Removed first because QFile::copy() does not overwrite. The copy of a Qt resource is
    // read-only, hence the permissions set after it.
    QFile::remove(script);
    QFile::copy(QStringLiteral(":/files/start_pelorin.sh"), script);
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile pelorin(dir + QStringLiteral("/pelorin"));
    if (pelorin.open(QIODevice::WriteOnly | QIODevice::Truncate))
        pelorin.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started.new\"\n"
                      "mv \"$(dirname \"$0\")/started.new\" \"$(dirname \"$0\")/started\"\n");
    // Closed before the script runs, because Linux refuses to execute a file that is still open
    // for writing.
    pelorin.close();
    pelorin.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELORIN_ROOT"), root);
    p.setProcessEnvironment(env);
    // busybox needs the applet name first, as in "busybox sh script"; another shell is itself the
    // program and takes just the script.
    const QStringList args = shell == QLatin1String("busybox")
        ? QStringList{QStringLiteral("sh"), script}
        : QStringList{script};
    p.start(shell == QLatin1String("busybox") ? QStringLiteral("busybox") : shell, args);
    if (!p.waitForStarted(5000) || !p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(2000);
        return -1;
    }
    if (output)
        *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Under python3 -c the arguments start at sys.argv[1]: path, members, format. An unknown format
// falls back to ustar. Only regular files carry data, repeated "repeat" times, so "ab" with 3
// gives 6 bytes; without "data" a file becomes a shell script that exits with 0.
static const char kMakeTar[] = R"(
import io, json, sys, tarfile
members = json.loads(sys.argv[2])
fmt = {"gnu": tarfile.GNU_FORMAT, "pax": tarfile.PAX_FORMAT}.get(sys.argv[3], tarfile.USTAR_FORMAT)
types = {"file": tarfile.REGTYPE, "dir": tarfile.DIRTYPE, "sym": tarfile.SYMTYPE, "hard": tarfile.LNKTYPE,
         "fifo": tarfile.FIFOTYPE, "chr": tarfile.CHRTYPE}
with tarfile.open(sys.argv[1], "w", format=fmt) as t:
    for m in members:
        info = tarfile.TarInfo(m["name"])
        info.type = types[m.get("type", "file")]
        info.linkname = m.get("link", "")
        info.mode = 0o755
        data = m.get("data", "#!/bin/sh\nexit 0\n").encode() * m.get("repeat", 1) if info.type == tarfile.REGTYPE else b""
        info.size = len(data)
        t.addfile(info, io.BytesIO(data))
)";

// Returns path on success and a null string on failure, so a caller can test the result with
// isEmpty().
QString makeTar(const QString& path, const QByteArray& membersJson, const QString& format)
{
    QByteArray out;
    const int rc = runTool(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral("-c"), QString::fromLatin1(kMakeTar), path,
                            QString::fromUtf8(membersJson), format.isEmpty() ? QStringLiteral("ustar") : format},
                           &out);
    if (rc != 0)
        qWarning("makeTar: %s", out.constData());
    return rc == 0 ? path : QString();
}

// The file is hashed through the device and not loaded whole. One that cannot be opened gives a
// null string.
QString md5Of(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

// Sets no "data", so a member of type "file" gets makeTar's default script as its content; a
// caller inserts "data" or "repeat" into the object when it needs others.
QJsonObject tarMember(const QString& name, const QString& type, const QString& link)
{
    return QJsonObject{{"name", name}, {"type", type}, {"link", link}};
}
