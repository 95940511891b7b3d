// Upload of the pupil video to the region's analysis service and the result
// values taken from its reply.
#include "core/gdata.h"

#include "core/common.h"
#include "core/devicepath.h"
#include "core/devicesettings.h"
#include "core/timing.h"

#include <QDebug>
#include <QMap>

#include <cfloat>
#include <cmath>

namespace {

QString uploadPath(int region)
{
    return region == RegionChina ? QStringLiteral("/upload_pupil_images/") : QStringLiteral("/production/");
}

// Log lines show at most this much of a reply.
constexpr int kLoggedReplyChars = 200;
// A result value is a short number ("-1.25", "62.5", "180").
constexpr int kMaxValueChars = 16;

// A value as the hub keeps it: a number that fits a float, else none.
bool floatValue(const QString& text, double* value)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > double(FLT_MAX))
        return false;
    *value = v;
    return true;
}

bool isResultValue(const QString& text)
{
    double v = 0;
    return text.size() <= kMaxValueChars && floatValue(text, &v);
}

double numberOr(const QString& text, double fallback)
{
    double v = 0;
    return floatValue(text, &v) ? v : fallback;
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

    int status = 0;
    QString reply = m_pCommon
        ? m_pCommon->httpPostRequestWithFile(url, Timing::uploadSeconds, fields, QStringLiteral("pupil_video"),
                                             DevicePath::path(QStringLiteral("/tmp/pupil_video.avi")), &status)
        : QString();
    // Only the service's own answer (status 200) is a result: a redirection
    // (a captive portal's login page) or any other status is no reply.
    if (status != 200)
        reply.clear();
    return readAnalysisReply(reply);
}

int GData::readAnalysisReply(const QString& reply)
{
    m_strPhotoResult = reply;
    qDebug("m_strPhotoResult=%s%s", qUtf8Printable(m_strPhotoResult.left(kLoggedReplyChars)),
           m_strPhotoResult.size() > kLoggedReplyChars ? "..." : "");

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
    // Every value taken must be a short number; anything else is a message
    // of the service, not a result.
    const int lastValue = parts.size() >= 8 ? 7 : 6;
    for (int i = 1; i <= lastValue; ++i) {
        if (!isResultValue(parts.at(i)))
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
    double v = 0;
    if (!floatValue(text, &v) || std::fabs(v) < 0.005)
        return QStringLiteral("-0.00");
    const double magnitude = std::floor(std::fabs(v) * 100 + 0.5) / 100;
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
