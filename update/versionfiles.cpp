#include "update/versionfiles.h"

#include "core/devicepath.h"
#include "core/devicesettings.h"
#include "core/durablefile.h"
#include "core/filehash.h"
#include "core/regioncodes.h"
#include "core/httpexchange.h"
#include "update/firmwareupgrader.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QUrl>

#include <ctime>

namespace VersionFiles {
namespace {

// Bound of the version list and of a descriptor.
const qint64 kMaxTextBytes = 256 * 1024;

std::function<qint64()>& clockFunction()
{
    static std::function<qint64()> clock;
    return clock;
}

std::atomic<qint64> g_lastTime{0};
std::atomic<int> g_requestSeconds{60};

qint64 now()
{
    return clockFunction() ? clockFunction()() : qint64(time(nullptr));
}

QString appFile(const char* name)
{
    return DevicePath::appDir() + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

bool parseDescriptor(const QString& text, Descriptor* out)
{
    // Empty pieces count, so a text with a trailing semicolon after the MD5 has five parts and is
    // refused.
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 4) {
        qDebug("strList.size() = %d", int(parts.size()));
        return false;
    }
    // Both refusals come before the first write to *out, so a rejected text leaves the caller's
    // descriptor unchanged.
    if (FirmwareUpgrader::safePackageName(parts[1]).isEmpty()) {
        qDebug() << "Invalid firmware file name";
        return false;
    }
    bool ok = false;
    out->version = parts[0];
    out->fileName = parts[1];
    out->size = parts[2].toInt(&ok);
    if (!ok)
        out->size = 0;
    out->md5 = parts[3].trimmed();
    return true;
}

QList<QPair<QString, QString>> offeredVersions(const QString& list)
{
    QList<QPair<QString, QString>> offers;
    for (const QString& line : list.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A blank line splits into one field and a line with two tabs into three; both are skipped
        // without failing the rest of the list.
        if (fields.size() == 2)
            offers.append(qMakePair(fields[0], fields[1]));
    }
    return offers;
}

QString regionSegment(int region)
{
    switch (region) {
    case RegionIndia: return QStringLiteral("india");
    case RegionChina: return QStringLiteral("china");
    default: return QStringLiteral("us");
    }
}

QString serverUrl(int region, const QString& name)
{
    return QStringLiteral("https://") + DeviceSettings::updateHost() + QStringLiteral("/v2_q52/")
        + regionSegment(region) + QLatin1Char('/') + name;
}

bool httpGet(const QString& url, int seconds, QByteArray& body, qint64 maxBytes)
{
    qDebug("httpGetRequest = %s", url.toUtf8().constData());
    HttpExchange::Request request;
    request.url = QUrl(url);
    if (request.url.scheme() != QLatin1String("https") || request.url.host().isEmpty())
        return false;
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    // Our own reader: the header block, the body and its decoded form are
    // bounded, and the time-out ends the request whatever the server sends.
    HttpExchange::Limits limits;
    limits.maxBodyBytes = maxBytes;
    limits.maxDecodedBytes = maxBytes;
    const HttpExchange::Outcome out = HttpExchange::get(request, seconds * 1000, limits);
    // A redirect is not followed and counts as a failure.
    if (!out.answered || out.status < 200 || out.status >= 300) {
        if (out.tooLarge)
            qDebug("httpGetRequest: body larger than %lld bytes", maxBytes);
        else if (out.answered)
            qDebug("httpGetRequest: HTTP status %d", out.status);
        else
            qDebug("httpGetRequest: %s", out.reason.toUtf8().constData());
        return false;
    }
    body = out.body;
    return true;
}

bool fetchList(int region, QString* list)
{
    QByteArray body;
    if (!httpGet(serverUrl(region, QStringLiteral("versionList.txt")), requestSeconds(), body, kMaxTextBytes))
        return false;
    // All of it, also what follows a NUL.
    *list = QString::fromUtf8(body.constData(), body.size());
    qDebug("versionList = %s", list->toUtf8().constData());
    return true;
}

void setClock(std::function<qint64()> clock)
{
    clockFunction() = std::move(clock);
}

void resetThrottle()
{
    g_lastTime = 0;
}

// One background attempt at most every 5 seconds.
bool takeTurn()
{
    const qint64 t = now();
    // With whole seconds, an attempt at 100 blocks those up to 104, and 105 is the next to pass. A
    // refused call leaves g_lastTime alone, so frequent polling does not push the next turn back.
    if (t - g_lastTime <= 4)
        return false;
    g_lastTime = t;
    return true;
}

void setRequestSeconds(int seconds)
{
    g_requestSeconds = seconds > 0 ? seconds : 60;
}

int requestSeconds()
{
    return g_requestSeconds;
}

bool saveProgram(const QByteArray& data)
{
    return DurableFile::write(appFile("pelorin.tmp"), data,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool programMatches(const QString& md5)
{
    const QString lower = FileHash::md5Hex(appFile("pelorin.tmp"));
    if (lower.isEmpty())
        return false;
    // Upper-case hex, matched exactly against the descriptor's sum.
    const QString computed = lower.toUpper();
    qDebug("download file MD5 %s", computed.toUtf8().constData());
    qDebug("file desc MD5: %s", md5.toUtf8().constData());
    return computed == md5;
}

bool promoteProgram()
{
    return DurableFile::replace(appFile("pelorin.tmp"), appFile("pelorin.new"));
}

void removeNewProgram()
{
    QFile::remove(appFile("pelorin.new"));
}

void removeConfig()
{
    QFile::remove(DevicePath::appDir() + QStringLiteral("/CAMCFG/config.txt"));
}

DescriptorStore::DescriptorStore(int region, QMutex& lock, QString& file, int& size, QString& md5,
                                 std::atomic<bool>& pinned)
    : m_region(region), m_lock(lock), m_file(file), m_size(size), m_md5(md5), m_pinned(pinned)
{
}

bool DescriptorStore::fetch(const QString& file, Descriptor* out) const
{
    if (FirmwareUpgrader::safePackageName(file).isEmpty()) {
        qDebug() << "Invalid firmware file name";
        return false;
    }
    QByteArray body;
    if (!httpGet(serverUrl(m_region, file), requestSeconds(), body, kMaxTextBytes))
        return false;
    const QString text = QString::fromUtf8(body.constData(), body.size());
    qDebug("versionCheck = %s", text.toUtf8().constData());
    return parseDescriptor(text, out);
}

void DescriptorStore::store(const Descriptor& d)
{
    QMutexLocker lock(&m_lock);
    m_file = d.fileName;
    m_size = d.size;
    m_md5 = d.md5;
    qDebug("m_strNewVerMD5: [%s]", d.md5.toUtf8().constData());
}

int DescriptorStore::checkChosen(const QString& file)
{
    Descriptor d;
    if (!fetch(file, &d))
        return -1;
    m_pinned = true;
    store(d);
    return 1;
}

int DescriptorStore::checkRunning(const QString& runningVersion)
{
    const QString file = QStringLiteral("version.txt");
    qDebug() << "versionFile: " << file;
    Descriptor d;
    if (!fetch(file, &d))
        return -1;
    if (d.version == runningVersion)
        return 0;
    if (!m_pinned)
        store(d);
    return 1;
}

int DescriptorStore::download()
{
    QString file;
    int size = 0;
    {
        QMutexLocker lock(&m_lock);
        file = m_file;
        size = m_size;
    }
    const QString url = serverUrl(m_region, file);
    qDebug() << "firmwareFileUrl: " << url;
    if (size < 0 || size > kMaxProgramBytes) {
        qDebug("versionDownlod size out of bounds %d", size);
        return 0;
    }
    if (FirmwareUpgrader::safePackageName(file).isEmpty()) {
        qDebug() << "Invalid firmware file name";
        return 0;
    }
    QByteArray body;
    if (!httpGet(url, requestSeconds(), body, size)) {
        qDebug("httpGetRequest failed!");
        return 0;
    }
    if (body.size() != size) {
        qDebug("versionDownlod len error %d %d", int(body.size()), size);
        return 0;
    }
    if (!saveProgram(body)) {
        qDebug("versionSave failed");
        return 0;
    }
    if (!programMatchesStored()) {
        qDebug("versionMD5Check failed");
        return 0;
    }
    if (!promoteProgram()) {
        qDebug("versionCopy failed");
        return 0;
    }
    return 1;
}

bool DescriptorStore::programMatchesStored() const
{
    QString expected;
    {
        QMutexLocker lock(&m_lock);
        expected = m_md5;
    }
    return programMatches(expected);
}

} // namespace VersionFiles
