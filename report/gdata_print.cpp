/*
 * Prints the eye test result or a test page on a Bluetooth or a cloud printer. printResult() and
 * printTestpage() choose the route by the configured printer type; each route builds its ticket
 * text first and then sends it. Bluetooth text goes over a serial transport after a few set-up
 * commands, cloud text as a signed form in an HTTP POST. Both result tickets share resultLines()
 * and differ in spacing, line separator and the cleaning of values. The waits come from g_timing,
 * which all operations share.
 */
#include "report/gdata_print.h"

#include "core/camcfg.h"
#include "core/common.h"
#include "core/devicepath.h"
#include "core/devicesettings.h"
#include "core/gdata.h"
#include "report/iprintertransport.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QStringList>
#include <QThread>
#include <QUrl>

namespace {

const int kBluetoothBaud = 9600;
const int kOpenAttempts = 3;

// Read at the moment of each wait or call, so a change also affects an operation already running.
PrintTicket::Timing g_timing;

using FieldText = QString (*)(const QString&);

QString rule()
{
    return QString(32, QLatin1Char('-'));
}

// 11 blanks and the 19 characters of the stamp make 30, which fits the 32 of rule().
QString stampLine(const QDateTime& printTime)
{
    return QString(11, QLatin1Char(' ')) + printTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString sexText(const GData& d)
{
    return d.m_bMale ? QStringLiteral("Male") : QStringLiteral("Female");
}

// The gap is fixed and values are not padded, so a longer value shifts those to its right.
QString eyeLine(const QString& sph, const QString& cyl, const QString& axis, int gap, FieldText field)
{
    const QString space(gap, QLatin1Char(' '));
    return field(sph) + space + field(cyl) + space + field(axis);
}

// The lines both result tickets share; gap is the space between eye values,
// field makes a stored value fit the ticket.
QStringList resultLines(const GData& d, int gap, const QDateTime& printTime, FieldText field)
{
    return QStringList{
        QStringLiteral("Name: ") + field(d.m_strName),
        QStringLiteral("Sex: ") + sexText(d),
        QStringLiteral("Birthday: ") + d.m_dateBirthday.toString(QStringLiteral("yyyy-MM-dd")),
        QStringLiteral("ID: "),
        QStringLiteral("Test Time: ") + d.m_dtTestTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
        QString(),
        QStringLiteral("REF.DATA"),
        QStringLiteral("VD: 12.00"),
        rule(),
        QStringLiteral("<OD>"),
        QStringLiteral("SPH        CYL       AXIS"),
        eyeLine(d.m_strOdSph, d.m_strOdCyl, d.m_strOdAxis, gap, field),
        rule(),
        rule(),
        QStringLiteral("<OS>"),
        QStringLiteral("SPH        CYL       AXIS"),
        eyeLine(d.m_strOsSph, d.m_strOsCyl, d.m_strOsAxis, gap, field),
        rule(),
        QString(),
        QStringLiteral("PD: ") + field(d.m_strPd),
        QStringLiteral("Screening result: ") + field(d.m_strScreeningResult),
        QString(),
        QStringLiteral("Note: "),
        QString(),
        stampLine(printTime),
    };
}

QStringList blankLines(int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << QString();
    return lines;
}

// Puts the separator after each line, the last included: "a" and "b" give "a<gpCut/>b<gpCut/>". It
// is added after the values were cleaned, so cloudField() does not touch it.
QString cloudText(const QStringList& lines)
{
    static const QString cut = QStringLiteral("<gpCut/>");
    return lines.join(cut) + cut;
}

// One write followed by its flush.
bool sendBytes(IPrinterTransport& transport, const QByteArray& bytes)
{
    // A failed write skips the flush.
    return transport.write(bytes.constData(), bytes.size()) && transport.flush(g_timing.flushMs);
}

} // namespace

namespace PrintTicket {

Timing timing()
{
    return g_timing;
}

// Replaces the whole set; to change one wait, start from timing().
void setTiming(const Timing& timing)
{
    g_timing = timing;
}

// A line feed inside a name would split its ticket line, and an escape character would reach the
// printer as the start of a command. Each is replaced one for one, so the length stays the same.
QString field(const QString& value)
{
    QString out = value;
    for (QChar& c : out) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return out;
}

// Control characters go first, through field(); then "<b>" turns into the same text with
// full-width brackets, which is not read as markup.
QString cloudField(const QString& value)
{
    QString out = field(value);
    out.replace(QLatin1Char('<'), QChar(0xFF1C));
    out.replace(QLatin1Char('>'), QChar(0xFF1E));
    return out;
}

// The three blank lines and the closing line feed move the paper on past the last printed line.
QString bluetoothResult(const GData& data, const QDateTime& printTime)
{
    const QStringList lines = QStringList{QStringLiteral("        Eye Test Result")}
                              + resultLines(data, 7, printTime, field) + blankLines(3);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString bluetoothTestpage(const QDateTime& printTime)
{
    const QStringList lines = QStringList{QStringLiteral("Bluetooth Test Page..."), QString(), QString(),
                                          QStringLiteral("        VELDORIA"), stampLine(printTime)}
                              + blankLines(5);
    return lines.join(QLatin1Char('\n'));
}

QString cloudResult(const GData& data, const QDateTime& printTime)
{
    return cloudText(resultLines(data, 5, printTime, cloudField) + blankLines(5));
}

QString cloudTestpage(const QDateTime& printTime)
{
    return cloudText(QStringList{QStringLiteral("This is a test page..."), QString(), stampLine(printTime)}
                     + blankLines(5));
}

QString sendToPrinter(IPrinterTransport& transport, const QString& text, const QString& path, int baud)
{
    // With the default step the waits are 300, 600 and 900 ms; the last one also passes before the
    // failure is returned.
    for (int attempt = 1; !transport.open(); ++attempt) {
        qWarning("open transport failed: %s@%d (attempt %d/%d)", qUtf8Printable(path), baud, attempt,
                 kOpenAttempts);
        // qMax() keeps a negative step from becoming a huge unsigned sleep.
        QThread::msleep(ulong(attempt) * ulong(qMax(0, g_timing.openRetryStepMs)));
        if (attempt == kOpenAttempts)
            return GData::tr("Open printer failed");
    }
    if (!transport.isOpen()) {
        qWarning("printer init failed");
        return GData::tr("Printer init failed");
    }

    // ESC @ (initialise), ESC t 0 (code table 0), ESC a 0 (left), ESC E 0 (emphasis off).
    static const QByteArray commands[] = {QByteArray("\x1b\x40", 2), QByteArray("\x1b\x74\x00", 3),
                                          QByteArray("\x1b\x61\x00", 3), QByteArray("\x1b\x45\x00", 3)};
    QString result = QStringLiteral("OK");
    for (int i = 0; i < 4; ++i) {
        // Each command is flushed before the next is written, and the first failure skips the rest
        // and the text.
        if (!sendBytes(transport, commands[i])) {
            qWarning("printer command %d failed", i + 1);
            result = GData::tr("Printer init failed");
            break;
        }
    }
    if (result == QLatin1String("OK")) {
        // Empty text is only logged: the result stays "OK", though nothing but the set-up was
        // sent.
        if (text.isEmpty()) {
            qWarning("no text found");
        } else if (!sendBytes(transport, text.toUtf8() + '\n')) {
            qWarning("printer text failed");
            result = GData::tr("Printer init failed");
        }
    }
    // Reached on success and on failed writes alike, so an opened transport does not stay open.
    transport.close();
    return result;
}

// Builds "charset=1&reqTime=...". Encoding turns a "&" inside the message into "%26", so it cannot
// start a new field. Empty values are still sent, as in "token=".
QByteArray cloudForm(const QString& reqTime, const QString& memberCode, const QString& deviceId,
                     const QString& securityCode, const QString& msg)
{
    const QPair<const char*, QString> fields[] = {
        {"charset", QStringLiteral("1")},
        {"reqTime", reqTime},
        {"memberCode", memberCode},
        {"deviceID", deviceId},
        {"token", QString()},
        {"securityCode", securityCode},
        {"msgDetail", msg},
        {"msgNo", QString()},
        {"reprint", QStringLiteral("0")},
        {"mode", QStringLiteral("2")},
    };
    QByteArray body;
    for (const auto& f : fields) {
        if (!body.isEmpty())
            body += '&';
        body += f.first;
        body += '=';
        body += QUrl::toPercentEncoding(f.second);
    }
    return body;
}

} // namespace PrintTicket

// Takes a non-const reference, which is why the callers keep their ticket in a named variable.
QString GData::bluetoothPrintString(QString& text)
{
    const QString path = DevicePath::path(QStringLiteral("/dev/rfcomm0"));
    const auto transport = makeSerialPrinterTransport(path, kBluetoothBaud, g_timing.stallMs);
    return PrintTicket::sendToPrinter(*transport, text, path, kBluetoothBaud);
}

QString GData::bluetoothPrintResult()
{
    QString text = PrintTicket::bluetoothResult(*this, getLocalTime());
    return bluetoothPrintString(text);
}

QString GData::bluetoothPrintTestpage()
{
    QString text = PrintTicket::bluetoothTestpage(getLocalTime());
    return bluetoothPrintString(text);
}

// Hashes the four values and then the key, joined without separators, into 32 lower-case hex
// digits. The order is part of the signature.
QString GData::httpPrintGetMD5(QString memberCode, QString deviceID, QString msgNo, QString reqTime)
{
    const QByteArray signed_ = (memberCode + deviceID + msgNo + reqTime).toUtf8()
                               + DeviceSettings::cloudPrintKey().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(signed_, QCryptographicHash::Md5).toHex());
}

QString GData::httpPrintString(QString& msg)
{
    static const QString error = QStringLiteral("Error");
    QString base = DeviceSettings::cloudPrintBase().trimmed();
    // Strips every trailing slash, so that adding the path below gives exactly one.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty() || DeviceSettings::cloudPrintKey().isEmpty()) {
        qWarning("cloud print is not configured");
        return error;
    }
    if (!m_pCommon)
        return error;
    // The same time must go into the signature and the form. The message number is likewise empty
    // in both.
    const QString reqTime = QString::number(QDateTime::currentSecsSinceEpoch());
    const QString memberCode = DeviceSettings::cloudPrintMemberCode();
    const QString deviceId = m_pCamCfg ? m_pCamCfg->m_strNetPrinterID : QString();
    const QString securityCode = httpPrintGetMD5(memberCode, deviceId, QString(), reqTime);
    const QByteArray body = PrintTicket::cloudForm(reqTime, memberCode, deviceId, securityCode, msg);
    const QString reply = m_pCommon->httpPostRequest(base + QStringLiteral("/apisc/sendMsg"), body,
                                                      g_timing.cloudTimeoutS);
    qDebug().noquote() << reply;
    // The reply is searched as text, not parsed; an empty reply therefore counts as an error.
    return reply.contains(QLatin1String("\"code\":0")) ? QStringLiteral("OK") : error;
}

QString GData::httpPrintResult()
{
    QString text = PrintTicket::cloudResult(*this, getLocalTime());
    return httpPrintString(text);
}

QString GData::httpPrintTestpage()
{
    QString text = PrintTicket::cloudTestpage(getLocalTime());
    return httpPrintString(text);
}

namespace {

// Runs the operation of the configured printer kind; nothing for other kinds.
QString printBy(GData& d, QString (GData::*bluetooth)(), QString (GData::*cloud)())
{
    // Without a configuration the kind is empty, so nothing is printed and the result is an empty
    // string rather than an error text.
    const QString kind = d.m_pCamCfg ? d.m_pCamCfg->m_strPrinterType : QString();
    if (kind == QLatin1String("bt"))
        return (d.*bluetooth)();
    if (kind == QLatin1String("network"))
        return (d.*cloud)();
    return QString();
}

} // namespace

QString GData::printResult()
{
    return printBy(*this, &GData::bluetoothPrintResult, &GData::httpPrintResult);
}

QString GData::printTestpage()
{
    return printBy(*this, &GData::bluetoothPrintTestpage, &GData::httpPrintTestpage);
}
