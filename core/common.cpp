/*
 * Waiting HTTP posts, the choice of the device's MAC address, and the debug traces they share.
 * Both post methods build an HttpExchange::Request and hand it to finishExchange, which runs it
 * under size and time limits, traces how it ended and turns the outcome into text. An empty string
 * stands for a failure and for an empty reply alike, so a caller that must tell them apart needs
 * the optional status as well. The MAC address, once found, is kept in a function static until the
 * process ends.
 */
#include "core/common.h"

#include "core/httpexchange.h"

#include <QFile>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTime>

namespace {

// Replies (and traces of them) larger than this are refused.
constexpr qint64 kMaxReplyBytes = 1 << 20;
// Traces show at most this much of a reply.
constexpr int kTracedReplyChars = 200;

QString now()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

// A reply of 250 characters is traced as its first 200 followed by "... (250 characters)".
QString tracedReply(const QString& text)
{
    if (text.size() <= kTracedReplyChars)
        return text;
    return text.left(kTracedReplyChars) + QStringLiteral("... (%1 characters)").arg(text.size());
}

// Runs the exchange and traces its end the way the helpers always have;
// the reply text, or "" on error, time-out or an error status.
QString finishExchange(const HttpExchange::Request& request, int seconds, const QString& name, int* httpStatus)
{
    HttpExchange::Limits limits;
    // Both the received and the decoded size are held to 1048576 bytes, since a short encoded body
    // may unpack to far more.
    limits.maxBodyBytes = kMaxReplyBytes;
    limits.maxDecodedBytes = kMaxReplyBytes;
    // The time-out is passed in milliseconds, 30 seconds as 30000; the int product holds up to
    // 2147483 seconds.
    const HttpExchange::Outcome out = HttpExchange::post(request, seconds * 1000, limits);
    common::saveCHK2File(name + QStringLiteral(" ++ 1"));
    // Set before the outcome is sorted, so each way out of this function leaves the caller a fresh
    // value.
    if (httpStatus)
        *httpStatus = out.answered ? out.status : 0;
    if (out.timedOut) {
        common::saveCHK2File(QStringLiteral("[R] F"));
    } else {
        common::saveCHK2File(QStringLiteral("[R] C [%1] R [%2]").arg(out.status).arg(out.error));
        // A good reply returns from inside this branch, so the closing " --" trace below is
        // written only for failures.
        if (out.answered && out.error == 0) {
            const QString result = QString::fromUtf8(out.body);
            common::saveCHK2File(QStringLiteral("[R] P [%1]").arg(tracedReply(result)));
            return result;
        }
        if (!out.reason.isEmpty())
            common::saveCHK2File(QStringLiteral("[R] E [%1]").arg(out.reason));
    }
    common::saveCHK2File(name + QStringLiteral(" --"));
    return QString();
}

// A fresh multipart boundary that the form's contents will not contain by chance. 24 random bytes
// become exactly 32 Base64 characters without padding; with the 15-character prefix that makes 47,
// within the 70 that MIME allows.
QByteArray boundary()
{
    QByteArray random(24, '\0');
    for (char& c : random)
        c = char(QRandomGenerator::system()->bounded(256));
    return "boundary_.oOo._" + random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

common::common(QObject* parent)
    : QObject(parent)
{
}

bool common::saveCHK2File(const QString& text)
{
    // The text is an argument and not the format, so a percent sign in a URL or reply is printed
    // as it stands.
    qDebug("[CHK] %s %s", qUtf8Printable(now()), qUtf8Printable(text));
    return true;
}

bool common::saveLOG2File(const QString& text)
{
    qDebug("[LOG] %s %s", qUtf8Printable(now()), qUtf8Printable(text));
    return true;
}

// One character besides 0 and the colon is enough: 00:00:00:00:00:01 passes, while
// 00:00:00:00:00:00 fails, as does an empty text, for which the loop never runs.
bool common::usableHardwareAddress(const QString& address)
{
    bool nonZero = false;
    for (const QChar c : address) {
        if (c != QLatin1Char('0') && c != QLatin1Char(':'))
            nonZero = true;
    }
    return nonZero;
}

// Takes the first suitable interface in the order Qt lists them. Only a found address is cached:
// when none is up yet the static stays empty, and the next call searches again.
QString common::GetETNetMACAddress()
{
    static QString strMacAddr;
    if (!strMacAddr.isEmpty())
        return strMacAddr;
    saveLOG2File(QStringLiteral("GetETNetMACAddress ++"));
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (int i = 0; i < all.size(); ++i) {
        const QNetworkInterface& nif = all.at(i);
        const auto flags = nif.flags();
        const QString hw = nif.hardwareAddress().toUpper();
        const bool up = flags & QNetworkInterface::IsUp;
        const bool running = flags & QNetworkInterface::IsRunning;
        const bool loopback = flags & QNetworkInterface::IsLoopBack;
        saveLOG2File(QStringLiteral("GetETNetMACAddress ==1== [%1] [%2] [%3] [%4] [%5] [%6]")
                         .arg(nif.name()).arg(i).arg(hw).arg(int(up)).arg(int(running)).arg(int(loopback)));
        // The running flag is traced but not required, so an interface that is up without a link
        // can be chosen.
        if (up && !loopback && usableHardwareAddress(hw)) {
            strMacAddr = hw;
            break;
        }
    }
    saveLOG2File(QStringLiteral("GetETNetMACAddress -- [%1]").arg(strMacAddr));
    return strMacAddr;
}

QString common::httpPostRequest(QString url, QByteArray body, int seconds, int* httpStatus)
{
    saveCHK2File(QStringLiteral("httpPostRequest ++ [S] [%1] [%2] ==1==").arg(url).arg(body.size()));
    HttpExchange::Request request;
    request.url = QUrl(url);
    request.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    request.head = body;
    return finishExchange(request, seconds, QStringLiteral("httpPostRequest"), httpStatus);
}

QString common::httpPostRequestWithFile(QString url, int seconds, QMap<QString, QString>& fields,
                                        QString fileField, QString filePath, int* httpStatus)
{
    saveCHK2File(QStringLiteral("httpPostRequestWithFile ++ [S] ==1== [%1] [%2]").arg(url).arg(seconds));
    // Cleared here because a file that does not open returns before finishExchange would set it.
    if (httpStatus)
        *httpStatus = 0;
    const QByteArray mark = boundary();
    QByteArray head;
    // QMap iterates in key order, so the parts are sent sorted by field name. The empty line after
    // the part's headers separates them from the value.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        head += "--" + mark + "\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\n"
                "Content-Disposition: form-data; name=\"" + it.key().toUtf8() + "\"\r\n\r\n"
                + it.value().toUtf8() + "\r\n";
        saveCHK2File(QStringLiteral("httpPostRequestWithFile ++ [S] ==2== [%1] [%2]").arg(it.key(), it.value()));
    }
    saveCHK2File(QStringLiteral("httpPostRequestWithFile ++ [S] ==3== [%1] [%2]").arg(fileField, filePath));
    QFile file(filePath);
    const bool opened = file.open(QIODevice::ReadOnly);
    saveCHK2File(QStringLiteral("httpPostRequestWithFile ++ [S] ==4== [%1]").arg(file.size()));
    if (!opened) {
        // Nothing worth sending: fail at once instead of posting a broken form.
        saveCHK2File(QStringLiteral("httpPostRequestWithFile --"));
        return QString();
    }
    // The file's part comes last: its headers end the head, the content is read from the open
    // file, and the tail closes the form.
    head += "--" + mark + "\r\n"
            "Content-Type: video/mpeg\r\n"
            "Content-Disposition: form-data; name=\"" + fileField.toUtf8() + "\"; filename=\"" + filePath.toUtf8()
            + "\"\r\n\r\n";

    HttpExchange::Request request;
    request.url = QUrl(url);
    request.headers << qMakePair(QByteArray("Content-Type"), "multipart/form-data; boundary=\"" + mark + '"')
                    << qMakePair(QByteArray("MIME-Version"), QByteArray("1.0"));
    request.head = head;
    // Only a pointer is handed over; the QFile on this stack frame has to stay open until
    // finishExchange returns.
    request.file = &file;
    request.fileSize = file.size();
    // The leading line break ends the file's content, and the two dashes after the mark close the
    // whole form.
    request.tail = "\r\n--" + mark + "--\r\n";
    return finishExchange(request, seconds, QStringLiteral("httpPostRequestWithFile"), httpStatus);
}
