// The device's mail sender: smtpSend <to> <subject> <html> <attachment> <1|0>
// Sends the HTML body with the attachment (a video) to the recipient through
// the mail server of the device settings. "1" is the first attempt (TLS from
// the first byte), "0" the retry (STARTTLS on the submission port). The
// attachment is a device path (below PELORIN_ROOT on the desktop). Prints
// exactly "OK" on success, otherwise what failed.
#include "core/devicepath.h"
#include "report/mailsend.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fputs("usage: smtpSend <to> <subject> <html> <attachment> <1|0>", stdout);
        return 2;
    }
    const QString& to = args.at(1);
    if (!MailSend::isPlausibleAddress(to)) {
        std::fputs("Invalid recipient", stdout);
        return 1;
    }
    const QString attachment = args.at(4).isEmpty() ? QString() : DevicePath::path(args.at(4));
    const bool first = args.at(5) == QLatin1String("1");

    const char* text = "Failed to send mail!";
    const QDeadlineTimer deadline(MailSend::timeouts().overallMs);
    switch (MailSend::deliver(to, args.at(2), args.at(3), attachment, QStringLiteral("video/x-msvideo"), first,
                              deadline)) {
    case MailSend::Sent: text = "OK"; break;
    case MailSend::AttachmentUnreadable: text = "Failed to open attachment file"; break;
    case MailSend::ConnectFailed: text = "Failed to connect to host!"; break;
    case MailSend::LoginFailed: text = "Failed to login!"; break;
    case MailSend::SendFailed:
    case MailSend::NotConfirmed: break;
    }
    std::fputs(text, stdout);
    std::fflush(stdout);
    return text[0] == 'O' && text[1] == 'K' ? 0 : 1;
}
