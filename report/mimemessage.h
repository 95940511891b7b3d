#pragma once

#include "report/emailaddress.h"
#include "report/mimepart.h"

#include <QDateTime>
#include <QList>
#include <QObject>

// One Internet mail: headers and a body part. MimeMessage(true) makes its own
// multipart/related body.
class MimeMessage : public QObject
{
    Q_OBJECT
public:
    enum RecipientType { RecipientTo, RecipientCc, RecipientBcc };

    explicit MimeMessage(bool createAutoMimeContent = true);
    ~MimeMessage() override;

    // The message becomes the parent of the address.
    void setSender(EmailAddress* e);
    void addRecipient(EmailAddress* rcpt, RecipientType type = RecipientTo);
    // Only append; the address stays the caller's.
    void addTo(EmailAddress* rcpt);
    void addCc(EmailAddress* rcpt);
    void addBcc(EmailAddress* rcpt);
    void setSubject(const QString& subject);
    void setReplyTo(EmailAddress* rto);
    void setInReplyTo(const QString& inReplyTo);
    void addPart(MimePart* part);
    void setContent(MimePart* content);
    void setHeaderEncoding(MimePart::Encoding);

    const EmailAddress* getSender() const;
    const QList<EmailAddress*>& getRecipients(RecipientType type = RecipientTo) const;
    const EmailAddress* getReplyTo() const;
    const QString& getSubject() const;
    MimePart& getContent();
    QList<MimePart*> getParts() const;

    QString toString();

    // "Date:" value for a moment of the local clock, e.g. "Mon, 01 Jan 2024 10:15:00 +0100".
    static QString formatDate(const QDateTime& localTime);

protected:
    QString namePart(const QString& name) const;
    QString addressList(const QList<EmailAddress*>& list) const;

    EmailAddress* sender;
    EmailAddress* replyTo;
    QList<EmailAddress*> recipientsTo, recipientsCc, recipientsBcc;
    QString subject;
    QString mInReplyTo;
    MimePart* content;
    bool autoMimeContentCreated;
    MimePart::Encoding hEncoding;
};
