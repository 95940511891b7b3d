/*
 * Mails reports in two ways: with the SMTP client inside the program, or by running a separate
 * sender program. sendReport and sendAttach go through sendOnce to MailSend::deliver.
 * sendVideoReport has composeVideoReport turn one record of a result text into an HTML table, a
 * subject and a file name, copies the video under that name and runs the sender program, a second
 * time if the first does not answer "OK". Outcomes travel as text, so "OK" is the value that
 * callers compare with.
 */
#include "report/reportmail.h"

#include "core/devicepath.h"
#include "core/processrun.h"
#include "report/mailsend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

// The messages keep the hub's translation context.
namespace ReportMail {
namespace {

const char kPlaceholder[] = "Please Input Email";
const char kVideoPath[] = "/tmp/pupil_video.avi";
const char kSenderPath[] = "/root/smtpSend";
// The mail sender keeps to the same overall bound; it gets a little more to
// start and report before it is stopped.
const int kSenderGraceMs = 15000;

QString cell(const QString& value)
{
    // Escaping keeps a stored value from adding markup to the table: "<b>" is shown as those three
    // characters.
    return QLatin1String("<td>") + value.toHtmlEscaped() + QLatin1String("</td>");
}

// A piece of the attachment's file name: nothing that could leave "/tmp".
QString fileNamePiece(QString text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    // Dots and slashes are dropped while hyphens stay, so "../a" becomes "a" and "2024-01-02" is
    // unchanged.
    return text.remove(unsafe);
}

// One attempt through the SMTP client; *messageSent tells whether the
// message went out, so that no other attempt may follow.
QString sendOnce(const QString& to, const QString& subject, const QString& html, const QString& attachmentPath,
                 bool ssl, QDeadlineTimer deadline, bool* messageSent)
{
    *messageSent = false;
    if (!isUsableRecipient(to))
        return QCoreApplication::translate("GData", "Failed to send mail!");
    // An empty path must stay empty, because deliver takes that as a mail without an attachment.
    const QString file = attachmentPath.isEmpty() ? QString() : DevicePath::path(attachmentPath);
    switch (MailSend::deliver(to, subject, html, file, QStringLiteral("video/mp4"), ssl, deadline)) {
    case MailSend::Sent: return QStringLiteral("OK");
    case MailSend::AttachmentUnreadable: return QCoreApplication::translate("GData", "Failed to open attachment file");
    case MailSend::ConnectFailed: return QCoreApplication::translate("GData", "Failed to connect to host!");
    case MailSend::LoginFailed: return QCoreApplication::translate("GData", "Failed to login!");
    // The returned text is the same as for SendFailed; the flag alone tells the caller that the
    // message may have arrived.
    case MailSend::NotConfirmed:
        qDebug("mail: the server did not accept the message; it is not sent again");
        *messageSent = true;
        break;
    case MailSend::SendFailed: break;
    }
    return QCoreApplication::translate("GData", "Failed to send mail!");
}

} // namespace

bool isUsableRecipient(const QString& to)
{
    // The trimmed copy serves the placeholder comparisons, made with the plain text and with both
    // translations. The address check gets the original, so an address with a blank before or
    // after it is refused.
    const QString t = to.trimmed();
    if (t.isEmpty() || t == QLatin1String(kPlaceholder)
        || t == QCoreApplication::translate("MainDialog", kPlaceholder)
        || t == QCoreApplication::translate("GData", kPlaceholder))
        return false;
    return MailSend::isPlausibleAddress(to);
}

QString sendAttach(const QString& to, const QString& subject, const QString& html, const QString& attachmentPath,
                   bool ssl)
{
    // There is one attempt here, so the flag is not read afterwards.
    bool messageSent = false;
    return sendOnce(to, subject, html, attachmentPath, ssl, QDeadlineTimer(MailSend::timeouts().overallMs),
                    &messageSent);
}

QString sendReport(const QString& to, const QString& html)
{
    if (!isUsableRecipient(to))
        return QCoreApplication::translate("GData", "Failed to send mail!");
    // Both attempts share one bound.
    const QDeadlineTimer deadline(MailSend::timeouts().overallMs);
    bool messageSent = false;
    const QString subject = QStringLiteral("Report");
    // The first attempt uses the SSL port, the second STARTTLS. With the default bound of 300 s, a
    // first attempt that takes 200 s leaves 100 s for the second.
    QString r = sendOnce(to, subject, html, QString(), true, deadline, &messageSent);
    // A message that went out may have arrived: sending it again on the
    // other port could deliver it twice.
    if (r != QLatin1String("OK") && !messageSent)
        r = sendOnce(to, subject, html, QString(), false, deadline, &messageSent);
    return r;
}

QString sendWithSender(const QString& to, const QString& subject, const QString& html,
                       const QString& attachmentPath, bool first)
{
    if (!isUsableRecipient(to))
        return QString();
    // The sender program receives its input by position, so this order is its interface. The
    // attachment path is passed as given, whereas sendOnce resolves it through DevicePath first.
    const QStringList arguments{to, subject, html, attachmentPath,
                                first ? QStringLiteral("1") : QStringLiteral("0")};
    // With the default bound this allows 300000 + 15000 = 315000 ms before the program is stopped.
    const ProcessRun::Result run = ProcessRun::run(DevicePath::path(QLatin1String(kSenderPath)), arguments,
                                                   MailSend::timeouts().overallMs + kSenderGraceMs);
    if (!run.started) {
        qDebug("smtpSend could not be started");
        return QString();
    }
    if (run.timedOut) {
        qDebug("smtpSend did not finish in time and was stopped");
        return QString();
    }
    QByteArray out = run.output;
    // The answer ends at the first zero byte. Without the cut, "OK" followed by a zero byte would
    // not compare equal to "OK" in sendVideoReport.
    const int nul = out.indexOf('\0');
    if (nul >= 0)
        out.truncate(nul);
    return QString::fromUtf8(out);
}

VideoReport composeVideoReport(const QString& testResults)
{
    const QStringList lines = testResults.split(QLatin1Char('\n'));
    qDebug("listAllRecords: %d\n", int(lines.size()));
    // The text is expected to end with a line feed, which leaves an empty last piece: "a", "b" and
    // the empty piece give "b" as the record. A text without a line feed gives an empty record,
    // and the table then has its heading row alone.
    const QString record = lines.size() >= 2 ? lines.at(lines.size() - 2) : QString();

    VideoReport report;
    QString& html = report.html;
    html = QStringLiteral(
        "<table border=\"1\"><tr><td>Name</td><td>Sex</td><td>Birthday</td><td>Time</td><td>OD SPH</td>"
        "<td>OD CYL</td><td>OD AXIS</td><td>OS SPH</td><td>OS CYL</td><td>OS AXIS</td><td>PD</td>"
        "<td>Screening results</td></tr>");
    QString suffix;

    const QStringList halves = record.split(QLatin1Char('|'));
    // A record is a key part and a value part around a single "|". Requiring three key pieces
    // makes the key.at() calls below valid; values.at(0) exists because split returns at least one
    // piece.
    if (halves.size() == 2 && halves.at(0).split(QLatin1Char(',')).size() >= 3) {
        const QStringList key = halves.at(0).split(QLatin1Char(','));
        const QStringList values = halves.at(1).split(QLatin1Char(','));
        // Other counts add no table row, but the subject and the copy name are still built from
        // the key.
        if (key.size() == 3 && (values.size() == 6 || values.size() == 8 || values.size() == 9)) {
            const QString na = QStringLiteral("<td>N/A</td>");
            html += QLatin1String("<tr>");
            for (const QString& k : key)
                html += cell(k);
            if (values.size() == 6) {
                // Nine cells must follow the key. Six values are time, SPH and CYL of the right
                // eye, SPH and CYL of the left eye, and PD; "N/A" fills both axes and the
                // screening result, so 6 + 3 = 9.
                html += cell(values.at(0)) + cell(values.at(1)) + cell(values.at(2)) + na + cell(values.at(3))
                    + cell(values.at(4)) + na + cell(values.at(5)) + na;
            } else {
                for (const QString& v : values)
                    html += cell(v);
                // Eight values lack the last column, the screening result.
                if (values.size() == 8)
                    html += na;
            }
            html += QLatin1String("</tr>");
        }

        static const QRegularExpression notNameChar(QStringLiteral("[^A-Za-z0-9_]"));
        static const QRegularExpression timeSeparators(QStringLiteral("[-:\\s]"));
        // For "Ann Lee", "Female", "2019-03-04" and the time "2024-01-02 10:15" the subject ends
        // in "AnnLee/Female/2019-03-04" and the copy is
        // "/tmp/AnnLee_Female_2019-03-04_202401021015.avi". A name without ASCII letters, digits
        // or underscores becomes empty, and the other pieces still form the file name.
        const QString name = QString(key.at(0)).remove(notNameChar);
        suffix = name + QLatin1Char('/') + key.at(1) + QLatin1Char('/') + key.at(2);
        report.copyName = QStringLiteral("/tmp/") + name + QLatin1Char('_') + fileNamePiece(key.at(1))
            + QLatin1Char('_') + fileNamePiece(key.at(2)) + QLatin1Char('_')
            + fileNamePiece(QString(values.at(0)).remove(timeSeparators)) + QStringLiteral(".avi");
    }
    html += QLatin1String("</table>");

    report.subject = QStringLiteral("Eye Test Report");
    if (!suffix.isEmpty())
        report.subject += QLatin1String(" of ") + suffix;
    return report;
}

QString sendVideoReport(const QString& testResults, const QString& to)
{
    if (testResults.isEmpty())
        return QCoreApplication::translate("GData", "Fail");
    const VideoReport report = composeVideoReport(testResults);
    // Checked before the copy is made, so a refused recipient leaves the files untouched.
    if (!isUsableRecipient(to)) {
        qDebug("smtpSendVideoReport: no usable recipient");
        return QCoreApplication::translate("GData", "Fail");
    }

    QString attachment = QLatin1String(kVideoPath);
    if (!report.copyName.isEmpty()) {
        const QString copyFile = DevicePath::path(report.copyName);
        // QFile::copy does not overwrite, so a file left under this name would otherwise be sent
        // in place of the new video.
        QFile::remove(copyFile);
        QFile::copy(DevicePath::path(attachment), copyFile);
        attachment = report.copyName;
    }

    QString r = sendWithSender(to, report.subject, report.html, attachment, true);
    if (r != QLatin1String("OK"))
        r = sendWithSender(to, report.subject, report.html, attachment, false);

    // Removal waits until both attempts are over, since the second needs the file as well. When a
    // copy name was composed, the copy goes and the recording stays; otherwise attachment still
    // names the recording, and that is what is removed.
    QFile::remove(DevicePath::path(attachment));
    return r;
}

} // namespace ReportMail
