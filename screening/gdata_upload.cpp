// Upload of the pupil video to the region's analysis service and the result
// values taken from its reply.
#include "core/gdata.h"

#include "core/common.h"
#include "core/devicepath.h"
#include "core/devicesettings.h"

#include <QDebug>
#include <QMap>

#include <cmath>

namespace {

constexpr int kUploadTimeoutSeconds = 92;

QString uploadPath(int region)
{
    return region == RegionChina ? QStringLiteral("/upload_pupil_images/") : QStringLiteral("/production/");
}

bool isFiniteNumber(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v);
}

double numberOr(const QString& text, double fallback)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// The axis shown for a cylinder: small cylinders get a fixed axis, the others
// are moved by 5 degrees; axes above 180 stay as received.
QString adjustedAxis(const QString& cylinder, const QString& axis)
{
    const double c = numberOr(cylinder, 0);
    if (c >= -0.25 && c <= 0.25)
        return QStringLiteral("5");
    if (c >= -0.5 && c <= 0.5)
        return QStringLiteral("10");
    const double a = std::floor(double(float(numberOr(axis, 0))) + 0.5);
    if (a <= 90)
        return QString::number(a + 5, 'f', 0);
    if (a <= 180)
        return QString::number(a - 5, 'f', 0);
    return axis;
}

} // namespace

int GData::uploadAVIFile()
{
    const QString mac = m_pCommon ? m_pCommon->GetETNetMACAddress() : QString();
    const QString url = DeviceSettings::analysisBase(m_nRegion) + uploadPath(m_nRegion) + mac;
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("student_info"), QStringLiteral("0__0__0__0"));

    const QString reply = m_pCommon
        ? m_pCommon->httpPostRequestWithFile(url, kUploadTimeoutSeconds, fields, QStringLiteral("pupil_video"),
                                             DevicePath::path(QStringLiteral("/tmp/pupil_video.avi")))
        : QString();
    return readAnalysisReply(reply);
}

int GData::readAnalysisReply(const QString& reply)
{
    m_strPhotoResult = reply;
    qDebug("m_strPhotoResult=%s", qUtf8Printable(m_strPhotoResult));

    if (reply.isEmpty()) {
        m_strPhotoResult = QStringLiteral("No Response");
        m_bWifiRefresh = true;
        return 0;
    }

    QStringList parts = reply.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() < 7)
        return 0;
    for (QString& part : parts)
        part = part.trimmed();
    // Sphere and cylinder must be numbers; anything else is a message of the
    // service, not a result.
    for (int i = 1; i <= 4; ++i) {
        if (!isFiniteNumber(parts.at(i)))
            return 0;
    }
    m_strOsSph = parts.at(1);
    m_strOdSph = parts.at(2);
    m_strOsCyl = parts.at(3);
    m_strOdCyl = parts.at(4);
    if (parts.size() >= 8) {
        m_strPd = parts.at(5);
        m_strOsAxis = parts.at(6);
        m_strOdAxis = parts.at(7);
    } else {
        m_strPd = QStringLiteral("0");
        m_strOsAxis = parts.at(5);
        m_strOdAxis = parts.at(6);
    }
    betterData();
    return 1;
}

QString GData::toOpticFloat(QString text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) < 0.005)
        return QStringLiteral("-0.00");
    // Rounded to hundredths; a value too large to scale is whole already.
    const double scaled = std::fabs(v) * 100;
    const double magnitude = std::isfinite(scaled) ? std::floor(scaled + 0.5) / 100 : std::fabs(v);
    return (v > 0 ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(magnitude, 'f', 2);
}

void GData::betterData()
{
    m_strOsSph = toOpticFloat(m_strOsSph);
    m_strOdSph = toOpticFloat(m_strOdSph);
    m_strOsCyl = toOpticFloat(m_strOsCyl);
    m_strOdCyl = toOpticFloat(m_strOdCyl);
    m_strOsAxis = adjustedAxis(m_strOsCyl, m_strOsAxis);
    m_strOdAxis = adjustedAxis(m_strOdCyl, m_strOdAxis);
}
