#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The stand-in update server as a separate process on a free loopback port,
// with a certificate made for this run. trust() makes the device settings
// trust it and point the update host at it.
class UpdateServer
{
public:
    UpdateServer();
    ~UpdateServer();

    // Lays out the server's files (see standin/tools/update-server build).
    bool build(const QString& version, const QStringList& extra = {});
    // Starts serving; extra are options of "serve" (--no-length, --redirect URL).
    bool start(const QStringList& extra = {});
    void stop();
    // Trusts the certificate (tls/ca_bundle) and sets update/host.
    void trust() const;
    void setHost() const;

    // This run's certificate and key (PEM), and the folder served.
    QString certFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("key.pem")); }
    QString wwwDir() const { return m_dir.filePath(QStringLiteral("www")); }
    // Trusts the certificate and sets update/host to 127.0.0.1:port.
    void trustAt(int port) const;

    quint16 port() const { return m_port; }
    QString host() const;
    QString base(const QString& region = QStringLiteral("us")) const;
    // Server-side path of a file of a region.
    QString file(const QString& name, const QString& region = QStringLiteral("us")) const;
    void writeFile(const QString& name, const QByteArray& content, const QString& region = QStringLiteral("us")) const;
    // Request paths seen so far.
    QStringList requests() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// Runs a program with arguments (bounded); returns its exit code, -1 when it
// did not finish. output receives standard output and error together.
int runTool(const QString& program, const QStringList& args, QByteArray* output = nullptr,
            int timeoutMs = 30000, const QString& workDir = QString());

// Lays the program's start script into root/root with a stand-in "pelorin"
// that writes its arguments to root/root/started, runs it with shell under
// PELORIN_ROOT=root and returns its exit status (output in *output).
int runStartScript(const QString& shell, const QString& root, QByteArray* output = nullptr);

// Builds a tar archive with Python's tarfile. members: JSON list of
// {"name", "type": file|dir|sym|hard|fifo|chr, "link", "data", "repeat": times
// the data}; format gnu|pax|ustar.
QString makeTar(const QString& path, const QByteArray& membersJson, const QString& format = QString());

// MD5 of a file as lower-case hex.
QString md5Of(const QString& path);

// One member of makeTar's list.
QJsonObject tarMember(const QString& name, const QString& type = QStringLiteral("file"), const QString& link = QString());
