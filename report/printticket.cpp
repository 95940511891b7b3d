/*
 * Builds the text of result tickets and test pages for two printer kinds and sends it, over a
 * serial transport for Bluetooth or as a signed HTTP form for the cloud service. Both result
 * tickets come from resultLines; they differ in the gap between eye values, the filter put on
 * stored values and the way lines are joined. Bluetooth text goes through sendToPrinter, which
 * opens the transport, sends set-up commands, then the text, and closes it. Cloud text goes
 * through cloudPrint, which signs the request and posts it with the caller's function. The waits
 * of both paths come from one shared Timing value.
 */
#include "report/printticket.h"

#include "core/devicepath.h"
#include "core/devicesettings.h"
#include "report/iprintertransport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QStringList>
#include <QThread>
#include <QUrl>

namespace PrintTicket {
namespace {

const char kBluetoothNode[] = "/dev/rfcomm0";
const int kBluetoothBaud = 9600;
const int kOpenAttempts = 3;

// Shared by the operations below, which read it at the moment of use, so setTiming also affects
// steps still to come.
Timing g_timing;

using FieldText = QString (*)(const QString&);

QString rule()
{
    return QString(32, QLatin1Char('-'));
}

QString stampLine(const QDateTime& printTime)
{
    // Eleven blanks and the 19 characters of the stamp make 30 columns, which fits the 32 of
    // rule().
    return QString(11, QLatin1Char(' ')) + printTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString sexText(const Result& r)
{
    return r.male ? QStringLiteral("Male") : QStringLiteral("Female");
}

QString eyeLine(const QString& sph, const QString& cyl, const QString& axis, int gap, FieldText field)
{
    // The values are not padded: gap is the space between neighbours, not a column width, so a
    // longer SPH moves CYL and AXIS to the right.
    const QString space(gap, QLatin1Char(' '));
    return field(sph) + space + field(cyl) + space + field(axis);
}

// The lines both result tickets share; gap is the space between eye values,
// field makes a stored value fit the ticket.
QStringList resultLines(const Result& r, int gap, const QDateTime& printTime, FieldText field)
{
    // The order here is the order on paper, and an empty string is a blank line. Stored texts pass
    // through field; the dates and the sex are formatted here from typed values and need no
    // filter. An invalid date prints as nothing after its label.
    return QStringList{
        QStringLiteral("Name: ") + field(r.name),
        QStringLiteral("Sex: ") + sexText(r),
        QStringLiteral("Birthday: ") + r.birthday.toString(QStringLiteral("yyyy-MM-dd")),
        QStringLiteral("ID: "),
        QStringLiteral("Test Time: ") + r.testTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
        QString(),
        QStringLiteral("REF.DATA"),
        QStringLiteral("VD: 12.00"),
        rule(),
        QStringLiteral("<OD>"),
        QStringLiteral("SPH        CYL       AXIS"),
        eyeLine(r.odSph, r.odCyl, r.odAxis, gap, field),
        rule(),
        rule(),
        QStringLiteral("<OS>"),
        QStringLiteral("SPH        CYL       AXIS"),
        eyeLine(r.osSph, r.osCyl, r.osAxis, gap, field),
        rule(),
        QString(),
        QStringLiteral("PD: ") + field(r.pd),
        QStringLiteral("Screening result: ") + field(r.result),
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

QString cloudText(const QStringList& lines)
{
    static const QString cut = QStringLiteral("<gpCut/>");
    // The mark follows the last line too: "a" and "b" become "a<gpCut/>b<gpCut/>". It is added
    // after the values were filtered, because cloudField would otherwise turn its angle brackets
    // into plain text.
    return lines.join(cut) + cut;
}

// One write followed by its flush.
bool sendBytes(IPrinterTransport& transport, const QByteArray& bytes)
{
    // A failed write skips the flush, so a failure is reported without waiting for flushMs.
    return transport.write(bytes.constData(), bytes.size()) && transport.flush(g_timing.flushMs);
}

} // namespace

Timing timing()
{
    return g_timing;
}

void setTiming(const Timing& timing)
{
    g_timing = timing;
}

QString field(const QString& value)
{
    QString out = value;
    for (QChar& c : out) {
        // This category includes line feed and ESC, so a stored value can neither start a new
        // ticket line nor begin a printer command: "A", line feed, "B" prints as "A B". The length
        // stays the same.
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return out;
}

QString cloudField(const QString& value)
{
    QString out = field(value);
    out.replace(QLatin1Char('<'), QChar(0xFF1C));
    out.replace(QLatin1Char('>'), QChar(0xFF1E));
    return out;
}

QString bluetoothResult(const Result& result, const QDateTime& printTime)
{
    const QStringList lines = QStringList{QStringLiteral("        Eye Test Result")}
                              + resultLines(result, 7, printTime, field) + blankLines(3);
    // The join puts line feeds between lines, and the extra one ends the last. After the stamp
    // line the three blank lines thus give four line feeds, and sendToPrinter adds a fifth.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString bluetoothTestpage(const QDateTime& printTime)
{
    const QStringList lines = QStringList{QStringLiteral("Bluetooth Test Page..."), QString(), QString(),
                                          QStringLiteral("        VELDORIA"), stampLine(printTime)}
                              + blankLines(5);
    return lines.join(QLatin1Char('\n'));
}

QString cloudResult(const Result& result, const QDateTime& printTime)
{
    return cloudText(resultLines(result, 5, printTime, cloudField) + blankLines(5));
}

QString cloudTestpage(const QDateTime& printTime)
{
    return cloudText(QStringList{QStringLiteral("This is a test page..."), QString(), stampLine(printTime)}
                     + blankLines(5));
}

// The texts keep the hub's translation context.
QString sendToPrinter(IPrinterTransport& transport, const QString& text, const QString& path, int baud)
{
    // The wait grows with the attempt number and also follows the last failure: with a step of 300
    // ms, a printer that never opens costs 300 + 600 + 900 = 1800 ms before the message is
    // returned. The lower bound of 0 keeps a negative step from becoming a huge unsigned wait.
    for (int attempt = 1; !transport.open(); ++attempt) {
        qWarning("open transport failed: %s@%d (attempt %d/%d)", qUtf8Printable(path), baud, attempt,
                 kOpenAttempts);
        QThread::msleep(ulong(attempt) * ulong(qMax(0, g_timing.openRetryStepMs)));
        if (attempt == kOpenAttempts)
            return QCoreApplication::translate("GData", "Open printer failed");
    }
    if (!transport.isOpen()) {
        qWarning("printer init failed");
        return QCoreApplication::translate("GData", "Printer init failed");
    }

    // ESC @ (initialise), ESC t 0 (code table 0), ESC a 0 (left), ESC E 0 (emphasis off).
    static const QByteArray commands[] = {QByteArray("\x1b\x40", 2), QByteArray("\x1b\x74\x00", 3),
                                          QByteArray("\x1b\x61\x00", 3), QByteArray("\x1b\x45\x00", 3)};
    QString result = QStringLiteral("OK");
    // Commands are written and flushed one by one. The first failure ends the loop and, through
    // result, also keeps the text from being sent, while the close below still runs.
    for (int i = 0; i < 4; ++i) {
        if (!sendBytes(transport, commands[i])) {
            qWarning("printer command %d failed", i + 1);
            result = QCoreApplication::translate("GData", "Printer init failed");
            break;
        }
    }
    if (result == QLatin1String("OK")) {
        // Empty text is logged but leaves the result at "OK"; the printer has then received just
        // the set-up commands.
        if (text.isEmpty()) {
            qWarning("no text found");
        } else if (!sendBytes(transport, text.toUtf8() + '\n')) {
            qWarning("printer text failed");
            result = QCoreApplication::translate("GData", "Printer init failed");
        }
    }
    transport.close();
    return result;
}

QString bluetoothPrint(const QString& text)
{
    const QString path = DevicePath::path(QLatin1String(kBluetoothNode));
    // The transport lives until this function returns, which covers the whole call of
    // sendToPrinter; path is passed on for its log message.
    const auto transport = makeSerialPrinterTransport(path, kBluetoothBaud, g_timing.stallMs);
    return sendToPrinter(*transport, text, path, kBluetoothBaud);
}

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
        // The separator goes before each field but the first, so the body starts
        // "charset=1&reqTime=". Empty values keep their name, as in "token=". Encoding the values
        // keeps "&" and "=" inside a message from splitting the form: "a&b" is sent as "a%26b".
        if (!body.isEmpty())
            body += '&';
        body += f.first;
        body += '=';
        body += QUrl::toPercentEncoding(f.second);
    }
    return body;
}

QString cloudSignature(const QString& memberCode, const QString& deviceId, const QString& msgNo,
                       const QString& reqTime)
{
    // The parts are joined without separators, so their order is part of the signature and an
    // empty msgNo adds nothing. The result is 32 lower-case hexadecimal digits.
    const QByteArray signed_ = (memberCode + deviceId + msgNo + reqTime).toUtf8()
                               + DeviceSettings::cloudPrintKey().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(signed_, QCryptographicHash::Md5).toHex());
}

QString cloudPrint(const QString& msg, const QString& deviceId, const Post& post)
{
    static const QString error = QStringLiteral("Error");
    QString base = DeviceSettings::cloudPrintBase().trimmed();
    // Trailing slashes go so that the path appended below does not start with a double one. A base
    // of just "/" becomes empty and counts as not configured.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty() || DeviceSettings::cloudPrintKey().isEmpty()) {
        qWarning("cloud print is not configured");
        return error;
    }
    if (!post)
        return error;
    // The same reqTime must go into the signature and the form, or the two would not match. The
    // message number is empty in both.
    const QString reqTime = QString::number(QDateTime::currentSecsSinceEpoch());
    const QString memberCode = DeviceSettings::cloudPrintMemberCode();
    const QString securityCode = cloudSignature(memberCode, deviceId, QString(), reqTime);
    const QByteArray body = cloudForm(reqTime, memberCode, deviceId, securityCode, msg);
    const QString reply = post(base + QStringLiteral("/apisc/sendMsg"), body, g_timing.cloudTimeoutS);
    qDebug().noquote() << reply;
    // The reply is searched as text, not parsed: "code":0 must appear without a blank after the
    // colon. An empty reply therefore gives "Error".
    return reply.contains(QLatin1String("\"code\":0")) ? QStringLiteral("OK") : error;
}

} // namespace PrintTicket
