#include "update/versionfiles.h"

#include "core/devicepath.h"
#include "core/devicesettings.h"
#include "core/durablefile.h"
#include "core/filehash.h"
#include "core/gdata.h"
#include "core/httpexchange.h"
#include "update/firmwareupgrader.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>
#include <QUrl>

#include <ctime>

namespace VersionFiles {
namespace {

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

} // namespace

bool parseDescriptor(const QString& text, Descriptor* out)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 4) {
        qDebug("strList.size() = %d", int(parts.size()));
        return false;
    }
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
        if (fields.size() == 2)
            offers.append(qMakePair(fields[0], fields[1]));
    }
    return offers;
}

QString serverUrl(int region, const QString& name)
{
    return QStringLiteral("https://") + DeviceSettings::updateHost() + QStringLiteral("/v2_q52/")
        + g_pData->getRegionString(region) + QLatin1Char('/') + name;
}

void setClock(std::function<qint64()> clock)
{
    clockFunction() = std::move(clock);
}

void resetThrottle()
{
    g_lastTime = 0;
}

void setRequestSeconds(int seconds)
{
    g_requestSeconds = seconds > 0 ? seconds : 60;
}

int requestSeconds()
{
    return g_requestSeconds;
}

// One background attempt at most every 5 seconds.
bool takeTurn()
{
    const qint64 t = now();
    if (t - g_lastTime <= 4)
        return false;
    g_lastTime = t;
    return true;
}

} // namespace VersionFiles

namespace {

QString appFile(const char* name)
{
    return DevicePath::appDir() + QLatin1Char('/') + QLatin1String(name);
}

// Fetches and parses one descriptor of the region; false on any failure.
bool fetchDescriptor(GData* data, const QString& file, VersionFiles::Descriptor* out)
{
    if (FirmwareUpgrader::safePackageName(file).isEmpty()) {
        qDebug() << "Invalid firmware file name";
        return false;
    }
    QByteArray body;
    if (!data->httpGetRequest(VersionFiles::serverUrl(data->m_nRegion, file), VersionFiles::requestSeconds(), body))
        return false;
    const QString text = QString::fromUtf8(body.constData(), body.size());
    qDebug("versionCheck = %s", text.toUtf8().constData());
    return VersionFiles::parseDescriptor(text, out);
}

void storeDescriptor(GData* data, const VersionFiles::Descriptor& d)
{
    QMutexLocker lock(&data->m_versionMutex);
    data->m_strNewVerFile = d.fileName;
    data->m_nNewVerSize = d.size;
    data->m_strNewVerMD5 = d.md5;
    qDebug("m_strNewVerMD5: [%s]", d.md5.toUtf8().constData());
}

} // namespace

QString GData::getRegionString(int code)
{
    switch (code) {
    case RegionIndia: return QStringLiteral("india");
    case RegionChina: return QStringLiteral("china");
    default: return QStringLiteral("us");
    }
}

bool GData::httpGetRequest(QString url, int seconds, QByteArray& body, qint64 maxBytes)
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

int GData::versionListGet()
{
    QByteArray body;
    if (!httpGetRequest(VersionFiles::serverUrl(m_nRegion, QStringLiteral("versionList.txt")), VersionFiles::requestSeconds(), body))
        return -1;
    // All of it, also what follows a NUL.
    m_strVersionList = QString::fromUtf8(body.constData(), body.size());
    qDebug("versionList = %s", m_strVersionList.toUtf8().constData());
    return 1;
}

int GData::versionCheck(QString file)
{
    VersionFiles::Descriptor d;
    if (!fetchDescriptor(this, file, &d))
        return -1;
    m_bVersionPinned = true;
    storeDescriptor(this, d);
    return 1;
}

int GData::versionCheck()
{
    const QString file = QStringLiteral("version.txt");
    qDebug() << "versionFile: " << file;
    VersionFiles::Descriptor d;
    if (!fetchDescriptor(this, file, &d))
        return -1;
    if (d.version == m_strVersion)
        return 0;
    if (!m_bVersionPinned)
        storeDescriptor(this, d);
    return 1;
}

void GData::timerVersionCheck()
{
    if (m_bVersionChecked || !m_bTimeSynced)
        return;
    if (!VersionFiles::takeTurn())
        return;
    const int r = versionCheck();
    if (r == 0 || r == 1)
        m_bVersionChecked = true;
}

int GData::versionDownlod()
{
    QString file;
    int size = 0;
    {
        QMutexLocker lock(&m_versionMutex);
        file = m_strNewVerFile;
        size = m_nNewVerSize;
    }
    const QString url = VersionFiles::serverUrl(m_nRegion, file);
    qDebug() << "firmwareFileUrl: " << url;
    if (size < 0 || size > VersionFiles::kMaxProgramBytes) {
        qDebug("versionDownlod size out of bounds %d", size);
        return 0;
    }
    if (FirmwareUpgrader::safePackageName(file).isEmpty()) {
        qDebug() << "Invalid firmware file name";
        return 0;
    }
    QByteArray body;
    if (!httpGetRequest(url, VersionFiles::requestSeconds(), body, size)) {
        qDebug("httpGetRequest failed!");
        return 0;
    }
    if (body.size() != size) {
        qDebug("versionDownlod len error %d %d", int(body.size()), size);
        return 0;
    }
    if (!versionSave(body)) {
        qDebug("versionSave failed");
        return 0;
    }
    if (!versionMD5Check()) {
        qDebug("versionMD5Check failed");
        return 0;
    }
    if (versionCopy() != 1) {
        qDebug("versionCopy failed");
        return 0;
    }
    return 1;
}

bool GData::versionSave(QByteArray& data)
{
    return DurableFile::write(appFile("pelorin.tmp"), data,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool GData::versionMD5Check()
{
    const QString lower = FileHash::md5Hex(appFile("pelorin.tmp"));
    if (lower.isEmpty())
        return false;
    // Upper-case hex, matched exactly against the descriptor's sum.
    const QString computed = lower.toUpper();
    QString expected;
    {
        QMutexLocker lock(&m_versionMutex);
        expected = m_strNewVerMD5;
    }
    qDebug("download file MD5 %s", computed.toUtf8().constData());
    qDebug("file desc MD5: %s", expected.toUtf8().constData());
    return computed == expected;
}

int GData::versionCopy()
{
    return DurableFile::replace(appFile("pelorin.tmp"), appFile("pelorin.new")) ? 1 : 0;
}

void GData::versionDelete()
{
    QFile::remove(appFile("pelorin.new"));
}

void GData::cfgFileDelete()
{
    QFile::remove(DevicePath::appDir() + QStringLiteral("/CAMCFG/config.txt"));
}
