#pragma once

#include <QDeadlineTimer>
#include <QString>

// One delivery attempt to the mail server of the device settings, shared by
// the hub's mail operations and the mail sender program. The account is
// login user, sender address and sender name.
namespace MailSend {

// NotConfirmed: the message went out whole but the server did not accept
// it (no answer in time, or a refusal); it may have been delivered all the
// same, so it must not be sent again.
enum Outcome { Sent, AttachmentUnreadable, ConnectFailed, LoginFailed, SendFailed, NotConfirmed };

struct Timeouts {
    int connectMs = 5000;
    int responseMs = 5000;
    int sendMessageMs = 60000;
    // One mail operation as a whole, every attempt included; the server's
    // acceptance of the message is waited for until then.
    int overallMs = 300000;
};
Timeouts timeouts();
void setTimeouts(const Timeouts& timeouts);

// ssl: TLS from the first byte on the SSL port; otherwise STARTTLS on the
// submission port. An empty attachmentFile sends the HTML part alone;
// otherwise the HTML part and the file (read whole) go in a multipart/mixed.
// No step goes on past the deadline.
Outcome deliver(const QString& to, const QString& subject, const QString& html, const QString& attachmentFile,
                const QString& attachmentType, bool ssl, QDeadlineTimer deadline);

// A single plain ASCII address: no white space or control characters, one
// "@" with text on both sides, nothing that could be taken for an option.
bool isPlausibleAddress(const QString& address);

} // namespace MailSend
