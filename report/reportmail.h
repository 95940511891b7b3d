#pragma once

#include <QString>

// The result and report mails: the recipient check, the attempts through the
// SMTP client or the mail sender program, and the video report's table.
// Results are "OK" or the message shown to the user.
namespace ReportMail {

// Neither empty, nor the address field's placeholder, nor implausible.
bool isUsableRecipient(const QString& to);

// One attempt with a bound of its own.
QString sendAttach(const QString& to, const QString& subject, const QString& html, const QString& attachmentPath,
                   bool ssl);

// The "Report" mail: TLS first, then STARTTLS unless the message went out.
QString sendReport(const QString& to, const QString& html);

// One run of the mail sender program; its output, empty when it fails.
QString sendWithSender(const QString& to, const QString& subject, const QString& html,
                       const QString& attachmentPath, bool first);

// The video report of the newest line of the test results.
struct VideoReport
{
    QString subject;
    QString html;
    // Where the video goes under the record's name; empty when the record
    // is not one.
    QString copyName;
};
VideoReport composeVideoReport(const QString& testResults);

// Mails the newest result with the recorded video; "Fail" when there is no
// result or no usable recipient.
QString sendVideoReport(const QString& testResults, const QString& to);

} // namespace ReportMail
