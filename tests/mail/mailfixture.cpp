/*
 * Supplies the mail tests with certificates, local servers run as Python scripts, and readers for
 * what those servers recorded. TestPki creates its certificates with the openssl program in a
 * temporary directory. SmtpTestServer and ScriptedPeer each start a script, learn its port from
 * the first line it prints, and kill it on destruction if it still runs. The SMTP server leaves
 * its results as files that can be read at any time, while the scripted peer prints what it
 * received and is read after it exits.
 */
#include "tests/mail/mailfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>

#include "tests/support/testroot.h"

QString mailTestScript(const QString& name)
{
    return QStringLiteral(MAIL_TEST_DIR "/") + name;
}

// Waits for a first line such as "PORT 2525" and returns 2525, or 0 if the line is different or
// does not come. It tries up to 100 times for 200 ms, about 20 seconds, and gives up early once
// the process has ended. Output may arrive in pieces, hence the loop until a newline is there.
static int readPort(QProcess& proc)
{
    QByteArray out;
    for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
        if (!proc.waitForReadyRead(200) && proc.state() != QProcess::Running)
            break;
        out += proc.readLine();
    }
    if (!out.startsWith("PORT "))
        return 0;
    return out.mid(5).trimmed().toInt();
}

TestPki::TestPki()
{
    const QString d = m_dir.path();
    // The chain stops at the first failure, and both authorities must exist before makeCert signs
    // with them. "good" is the valid case, "wronghost" has the right authority but another host
    // name, and "untrusted" has the right names but comes from the rogue authority.
    m_ok = openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj", "/CN=Mail Test CA",
                    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"})
        && openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", d + "/rogue.key", "-out", d + "/rogue.pem", "-days", "2", "-subj", "/CN=Rogue CA",
                     "-addext", "basicConstraints=critical,CA:TRUE",
                     "-addext", "keyUsage=critical,keyCertSign,cRLSign"})
        && makeCert(QStringLiteral("good"), QStringLiteral("ca"), QStringLiteral("DNS:localhost,IP:127.0.0.1"))
        && makeCert(QStringLiteral("wronghost"), QStringLiteral("ca"), QStringLiteral("DNS:mail.elsewhere.test"))
        && makeCert(QStringLiteral("untrusted"), QStringLiteral("rogue"), QStringLiteral("DNS:localhost,IP:127.0.0.1"));
}

bool TestPki::openssl(const QStringList& args)
{
    QProcess p;
    // Merged so that the warning below includes what openssl writes to stderr.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        qWarning("openssl failed: %s", p.readAll().constData());
    return ok;
}

// Creates a key and a signing request, then has the authority named by ca sign it. The host names
// come from the extension file, not from the subject, which only carries the kind.
bool TestPki::makeCert(const QString& kind, const QString& ca, const QString& san)
{
    const QString d = m_dir.path();
    QFile ext(d + QLatin1Char('/') + kind + QStringLiteral(".ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" + san.toLatin1() + "\n");
    // Closing writes out the buffered text before openssl reads the file.
    ext.close();
    return openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    key(kind), "-out", d + "/" + kind + ".csr", "-subj", "/CN=" + kind})
        && openssl({"x509", "-req", "-in", d + "/" + kind + ".csr", "-CA", d + "/" + ca + ".pem", "-CAkey",
                    d + "/" + ca + ".key", "-CAcreateserial", "-out", cert(kind), "-days", "2", "-extfile",
                    ext.fileName()});
}

SmtpTestServer::SmtpTestServer(const QString& mode, const QString& cert, const QString& key, const QString& user,
                               const QString& password, const QStringList& extra)
{
    // The script's errors appear in the test output, and stdout stays free for the port line.
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proc.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{mailTestScript(QStringLiteral("smtp_server.py")), "--mode", mode, "--cert", cert, "--key", key,
                  "--outdir", m_dir.path(), "--user", user, "--password", password} + extra);
    if (m_proc.waitForStarted(5000))
        m_port = readPort(m_proc);
}

SmtpTestServer::~SmtpTestServer()
{
    if (m_proc.state() != QProcess::NotRunning) {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
}

QStringList SmtpTestServer::mails() const
{
    QStringList list;
    // Sorted by name, so numbered files come in the order of their zero-padded numbers.
    for (const QString& f : QDir(m_dir.path()).entryList({"mail*.eml"}, QDir::Files, QDir::Name))
        list << m_dir.path() + QLatin1Char('/') + f;
    return list;
}

QJsonObject SmtpTestServer::envelope(int i) const
{
    // The index starts at 0 and the file numbers at 1: envelope(0) reads mail001.json. A file that
    // cannot be opened gives an empty object.
    QFile f(m_dir.path() + QStringLiteral("/mail%1.json").arg(i + 1, 3, 10, QLatin1Char('0')));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QStringList SmtpTestServer::authCommands() const
{
    QFile f(m_dir.path() + QStringLiteral("/commands.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

ScriptedPeer::ScriptedPeer(const QJsonArray& replies, const QString& cert, const QString& key)
{
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proc.start(QStringLiteral("/usr/bin/python3"),
                 {mailTestScript(QStringLiteral("scripted_peer.py")),
                  QString::fromUtf8(QJsonDocument(replies).toJson(QJsonDocument::Compact)), cert, key});
    if (m_proc.waitForStarted(5000))
        m_port = readPort(m_proc);
}

ScriptedPeer::~ScriptedPeer()
{
    if (m_proc.state() != QProcess::NotRunning) {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
}

// Waits up to 15 seconds for the peer to exit, then reads the last line of its output as a JSON
// array. Without a newline, lastIndexOf gives -1 and the whole output is used.
QStringList ScriptedPeer::received()
{
    if (!m_proc.waitForFinished(15000))
        return {QStringLiteral("<peer did not finish>")};
    QStringList list;
    const QByteArray out = m_proc.readAllStandardOutput().trimmed();
    for (const QJsonValue& v : QJsonDocument::fromJson(out.mid(out.lastIndexOf('\n') + 1)).array())
        list << v.toString();
    return list;
}

QJsonObject parseMail(const QString& path)
{
    QFile script(mailTestScript(QStringLiteral("parse_mail.py")));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    int code = -1;
    const QByteArray out = runPython(QString::fromUtf8(script.readAll()), {path}, {}, &code);
    return QJsonDocument::fromJson(out).object();
}

// The system picks a free port, and the listener closes when s goes out of scope, so the returned
// number belongs to a port nobody listens on unless another program takes it.
int closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}
