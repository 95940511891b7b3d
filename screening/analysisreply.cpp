#include "screening/analysisreply.h"

#include <QStringList>

#include <cfloat>
#include <cmath>

namespace {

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

AnalysisReply::AnalysisReply(const QString& reply)
    : m_text(reply)
    , m_answered(!reply.isEmpty())
{
    qDebug("m_strPhotoResult=%s%s", qUtf8Printable(reply.left(kLoggedReplyChars)),
           reply.size() > kLoggedReplyChars ? "..." : "");
    if (!m_answered) {
        m_text = QStringLiteral("No Response");
        return;
    }

    QStringList parts = reply.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() < 7)
        return;
    for (QString& part : parts)
        part = part.trimmed();
    // Every value taken must be a short number; anything else is a message
    // of the service, not a result.
    const int lastValue = parts.size() >= 8 ? 7 : 6;
    for (int i = 1; i <= lastValue; ++i) {
        if (!isResultValue(parts.at(i)))
            return;
    }
    ResultValues v;
    v.osSph = parts.at(1);
    v.odSph = parts.at(2);
    v.osCyl = parts.at(3);
    v.odCyl = parts.at(4);
    if (parts.size() >= 8) {
        v.pd = parts.at(5);
        v.osAxis = parts.at(6);
        v.odAxis = parts.at(7);
    } else {
        v.pd = QStringLiteral("0");
        v.osAxis = parts.at(5);
        v.odAxis = parts.at(6);
    }
    m_values = v;
    m_hasResult = true;
}

QString AnalysisReply::opticFloat(const QString& text)
{
    double v = 0;
    if (!floatValue(text, &v) || std::fabs(v) < 0.005)
        return QStringLiteral("-0.00");
    const double magnitude = std::floor(std::fabs(v) * 100 + 0.5) / 100;
    return (v > 0 ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(magnitude, 'f', 2);
}

ResultValues AnalysisReply::shown(ResultValues values)
{
    values.osSph = opticFloat(values.osSph);
    values.odSph = opticFloat(values.odSph);
    values.osCyl = opticFloat(values.osCyl);
    values.odCyl = opticFloat(values.odCyl);
    values.osAxis = adjustedAxis(values.osCyl, values.osAxis);
    values.odAxis = adjustedAxis(values.odCyl, values.odAxis);
    return values;
}
