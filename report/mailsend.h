#pragma once

#include <QString>

// One delivery attempt to the mail server of the device settings, shared by
// the hub's mail operations and the mail sender program. The account is
// login user, sender address and sender name.
namespace MailSend {

enum Outcome { Sent, AttachmentUnreadable, ConnectFailed, LoginFailed, SendFailed };

// ssl: TLS from the first byte on the SSL port; otherwise STARTTLS on the
// submission port. An empty attachmentFile sends the HTML part alone;
// otherwise the HTML part and the file (read whole) go in a multipart/mixed.
Outcome deliver(const QString& to, const QString& subject, const QString& html, const QString& attachmentFile,
                const QString& attachmentType, bool ssl);

// A single plain address: no white space or control characters, one "@"
// with text on both sides, nothing that could be taken for an option.
bool isPlausibleAddress(const QString& address);

} // namespace MailSend
