#include "report/mailsend.h"

#include "core/devicesettings.h"
#include "report/emailaddress.h"
#include "report/mimeattachment.h"
#include "report/mimehtml.h"
#include "report/mimemessage.h"
#include "report/mimemultipart.h"
#include "report/smtpclient.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace MailSend {

namespace {
Timeouts g_timeouts;
} // namespace

Timeouts timeouts()
{
    return g_timeouts;
}

void setTimeouts(const Timeouts& timeouts)
{
    g_timeouts = timeouts;
}

Outcome deliver(const QString& to, const QString& subject, const QString& html, const QString& attachmentFile,
                const QString& attachmentType, bool ssl, QDeadlineTimer deadline)
{
    const QString account = DeviceSettings::mailAccount();
    SmtpClient smtp(DeviceSettings::mailHost(),
                    ssl ? DeviceSettings::mailSslPort() : DeviceSettings::mailStartTlsPort(),
                    ssl ? SmtpClient::SslConnection : SmtpClient::StartTlsConnection);
    smtp.setUser(account);
    smtp.setPassword(DeviceSettings::mailPassword());
    smtp.setConnectionTimeout(g_timeouts.connectMs);
    smtp.setResponseTimeout(g_timeouts.responseMs);
    smtp.setSendMessageTimeout(g_timeouts.sendMessageMs);
    // The server's acceptance is waited for as long as the operation may last.
    smtp.setDataTimeout(-1);
    smtp.setDeadline(deadline);

    MimeMessage message(true);
    message.setSender(new EmailAddress(account, account));
    message.addRecipient(new EmailAddress(to, to), MimeMessage::RecipientTo);
    message.setSubject(subject);

    // A history table is one long line; SMTP servers refuse lines over 998
    // bytes, so the part goes in Base64 lines of 76.
    MimeHtml htmlPart;
    htmlPart.setHtml(html);
    htmlPart.setEncoding(MimePart::EncodingBase64);
    MimeMultiPart mixed(MimeMultiPart::MultiPartMixed);
    QScopedPointer<MimeAttachment> attachment;
    if (attachmentFile.isEmpty()) {
        message.addPart(&htmlPart);
    } else {
        mixed.addPart(&htmlPart);
        QFile file(attachmentFile);
        if (!file.open(QIODevice::ReadOnly))
            return AttachmentUnreadable;
        const QByteArray bytes = file.readAll();
        file.close();
        attachment.reset(new MimeAttachment(bytes, QFileInfo(attachmentFile).fileName()));
        attachment->setContentType(attachmentType);
        mixed.addPart(attachment.data());
        message.addPart(&mixed);
    }

    if (!smtp.connectToHost())
        return ConnectFailed;
    if (!smtp.login())
        return LoginFailed;
    if (!smtp.sendMail(message))
        return smtp.messageSent() ? NotConfirmed : SendFailed;
    smtp.quit();
    return Sent;
}

bool isPlausibleAddress(const QString& address)
{
    // \z is the end of the text; "$" would also match before a final line feed.
    static const QRegularExpression form(QStringLiteral("^[^\\s\\x00-\\x1f\\x7f<>()\\[\\],;:\"@\\\\]+"
                                                        "@[^\\s\\x00-\\x1f\\x7f<>()\\[\\],;:\"@\\\\]+\\z"));
    // ASCII only: an internationalised address needs a server extension
    // the mail is not sent with.
    for (const QChar c : address) {
        if (c.unicode() > 0x7e)
            return false;
    }
    return !address.startsWith(QLatin1Char('-')) && form.match(address).hasMatch();
}

} // namespace MailSend
