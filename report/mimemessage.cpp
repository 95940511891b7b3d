/*
 * Builds the text of one mail from addresses, header fields and a body part. toString() writes the
 * headers with the help of namePart() and addressList(), then appends the text of the body, which
 * begins with the body's own Content-Type header and so completes the header block. hEncoding
 * decides how both names and subject are written. The message owns the multipart its constructor
 * makes, but not a body given to setContent(). The Bcc list is kept for the sender of the mail and
 * does not appear in the text.
 */
#include "report/mimemessage.h"

#include "report/mimemultipart.h"
#include "report/quotedprintable.h"

// Without an automatic body, content stays null until setContent() is called. With the 8-bit
// default, names and subject are written as plain text, not as encoded words.
MimeMessage::MimeMessage(bool createAutoMimeContent)
    : sender(nullptr)
    , replyTo(nullptr)
    , content(nullptr)
    , autoMimeContentCreated(createAutoMimeContent)
    , hEncoding(MimePart::Encoding8Bit)
{
    if (createAutoMimeContent)
        content = new MimeMultiPart();
}

MimeMessage::~MimeMessage()
{
    // A body from setContent() is not deleted here, because that call cleared the flag.
    if (autoMimeContentCreated)
        delete content;
}

void MimeMessage::setSender(EmailAddress* e)
{
    sender = e;
    if (e)
        e->setParent(this);
}

void MimeMessage::addRecipient(EmailAddress* rcpt, RecipientType type)
{
    switch (type) {
    case RecipientTo: recipientsTo << rcpt; break;
    case RecipientCc: recipientsCc << rcpt; break;
    case RecipientBcc: recipientsBcc << rcpt; break;
    }
    rcpt->setParent(this);
}

void MimeMessage::addTo(EmailAddress* rcpt) { recipientsTo << rcpt; }
void MimeMessage::addCc(EmailAddress* rcpt) { recipientsCc << rcpt; }
void MimeMessage::addBcc(EmailAddress* rcpt) { recipientsBcc << rcpt; }
void MimeMessage::setSubject(const QString& subject) { this->subject = subject; }
void MimeMessage::setReplyTo(EmailAddress* rto) { replyTo = rto; }
void MimeMessage::setInReplyTo(const QString& inReplyTo) { mInReplyTo = inReplyTo; }
void MimeMessage::setHeaderEncoding(MimePart::Encoding hEnc) { hEncoding = hEnc; }

// Works only while the body is a multipart. With a null body or a single part such as MimeText the
// cast gives null, and the part is not added.
void MimeMessage::addPart(MimePart* part)
{
    if (auto* multi = qobject_cast<MimeMultiPart*>(content))
        multi->addPart(part);
}

void MimeMessage::setContent(MimePart* content)
{
    // The automatic body dies here and the flag goes down with it. Left up, the flag would make
    // the destructor delete the caller's part.
    if (autoMimeContentCreated) {
        autoMimeContentCreated = false;
        delete this->content;
    }
    this->content = content;
}

const EmailAddress* MimeMessage::getSender() const { return sender; }

const QList<EmailAddress*>& MimeMessage::getRecipients(RecipientType type) const
{
    switch (type) {
    case RecipientCc: return recipientsCc;
    case RecipientBcc: return recipientsBcc;
    case RecipientTo: break;
    }
    return recipientsTo;
}

const EmailAddress* MimeMessage::getReplyTo() const { return replyTo; }
const QString& MimeMessage::getSubject() const { return subject; }
// Needs a body: after MimeMessage(false), call setContent() first.
MimePart& MimeMessage::getContent() { return *content; }

// A multipart gives its children, a single part gives a list of just itself, and no body gives an
// empty list.
QList<MimePart*> MimeMessage::getParts() const
{
    if (auto* multi = qobject_cast<MimeMultiPart*>(content))
        return multi->getParts();
    if (content)
        return {content};
    return {};
}

namespace {

// Header text stays on its line.
QString oneLine(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// A display name made only of atoms and spaces can stand bare; anything else
// (e.g. the "@" and "." of an address used as name) needs a quoted string.
bool needsQuoting(const QString& name)
{
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || specials.contains(c))
            return true;
    }
    // A space at either end could get lost in a bare name, so it forces quotes.
    return name.trimmed() != name;
}

QString quoted(const QString& name)
{
    QString q;
    q.reserve(name.size() + 2);
    q += QLatin1Char('"');
    for (const QChar c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            q += QLatin1Char('\\');
        q += c;
    }
    q += QLatin1Char('"');
    return q;
}

// Text for a Q encoded word. encode() lets spaces and colons through, so both are replaced
// afterwards: "a: b" leaves encode() unchanged and ends as "a=3A_b".
QString qWord(const QString& text)
{
    return QuotedPrintable::encode(text.toUtf8())
        .replace(QLatin1Char(' '), QLatin1Char('_'))
        .replace(QLatin1Char(':'), QLatin1String("=3A"));
}

} // namespace

// The result starts with a space, because callers append it straight after "From:", "To:" or a
// comma.
QString MimeMessage::namePart(const QString& rawName) const
{
    const QString name = oneLine(rawName);
    switch (hEncoding) {
    case MimePart::EncodingBase64:
        return QLatin1String(" =?utf-8?B?") + QString::fromLatin1(name.toUtf8().toBase64()) + QLatin1String("?=");
    case MimePart::EncodingQuotedPrintable:
        return QLatin1String(" =?utf-8?Q?") + qWord(name) + QLatin1String("?=");
    default:
        return QLatin1Char(' ') + (needsQuoting(name) ? quoted(name) : name);
    }
}

QString MimeMessage::addressList(const QList<EmailAddress*>& list) const
{
    QString out;
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        if (!list.at(i)->getName().isEmpty())
            out += namePart(list.at(i)->getName());
        out += QLatin1String(" <") + list.at(i)->getAddress() + QLatin1Char('>');
    }
    return out;
}

// Day and month names come from fixed tables because mail wants them in English whatever the
// locale. The date must be valid: an invalid one has day 0 and month 0, which would index before
// the tables. An offset of -12600 s gives -210 minutes and so "-0330"; the sign is split off first
// so that / and % work on a positive number.
QString MimeMessage::formatDate(const QDateTime& localTime)
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int minutes = localTime.offsetFromUtc() / 60;
    const int absMinutes = minutes < 0 ? -minutes : minutes;
    const QString zone = QString::asprintf("%c%02d%02d", minutes < 0 ? '-' : '+', absMinutes / 60, absMinutes % 60);
    return localTime.toString(QStringLiteral("%1, dd %2 yyyy hh:mm:ss %3"))
        .arg(QLatin1String(days[localTime.date().dayOfWeek() - 1]),
             QLatin1String(months[localTime.date().month() - 1]), zone);
}

QString MimeMessage::toString()
{
    QString mime = QStringLiteral("From:");
    if (sender && !sender->getName().isEmpty())
        mime += namePart(sender->getName());
    mime += QLatin1String(" <") + (sender ? sender->getAddress() : QString()) + QLatin1String(">\r\n");

    mime += QLatin1String("To:") + addressList(recipientsTo) + QLatin1String("\r\n");
    if (!recipientsCc.isEmpty())
        mime += QLatin1String("Cc:") + addressList(recipientsCc) + QLatin1String("\r\n");

    const QString subj = oneLine(subject);
    mime += QLatin1String("Subject: ");
    switch (hEncoding) {
    case MimePart::EncodingBase64:
        mime += QLatin1String("=?utf-8?B?") + QString::fromLatin1(subj.toUtf8().toBase64()) + QLatin1String("?=");
        break;
    case MimePart::EncodingQuotedPrintable:
        mime += QLatin1String("=?utf-8?Q?") + qWord(subj) + QLatin1String("?=");
        break;
    default:
        mime += subj;
    }
    mime += QLatin1String("\r\n");

    if (replyTo) {
        mime += QLatin1String("Reply-To: ");
        if (!replyTo->getName().isEmpty())
            mime += namePart(replyTo->getName());
        mime += QLatin1String(" <") + replyTo->getAddress() + QLatin1String(">\r\n");
    }

    mime += QLatin1String("MIME-Version: 1.0\r\n");
    const QString inReplyTo = oneLine(mInReplyTo);
    if (!inReplyTo.isEmpty()) {
        mime += QLatin1String("In-Reply-To: <") + inReplyTo + QLatin1String(">\r\n");
        mime += QLatin1String("References: <") + inReplyTo + QLatin1String(">\r\n");
    }

    // The date is taken anew at each call, while a body that has been prepared before returns its
    // stored text.
    mime += QStringLiteral("Date: %1\r\n").arg(formatDate(QDateTime::currentDateTime()));
    if (content)
        mime += content->toString();
    return mime;
}
