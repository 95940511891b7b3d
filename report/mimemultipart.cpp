/*
 * Frames child parts into one multipart body. prepare() rebuilds content from the children, each
 * behind a boundary line, and then lets MimePart::prepare() put the headers in front. The boundary
 * is drawn once in the constructor, so preparing again keeps it.
 */
#include "report/mimemultipart.h"

#include <QRandomGenerator>

static const char* const kMultiPartTypes[] = {
    "multipart/mixed",  "multipart/digest", "multipart/alternative", "multipart/related",
    "multipart/report", "multipart/signed", "multipart/encrypted",
};

// 32 lower-case hex digits from the system's random source.
static QString randomBoundary()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

MimeMultiPart::MimeMultiPart(MultiPartType type)
    : type(type)
{
    cType = QString::fromLatin1(kMultiPartTypes[type]);
    cEncoding = Encoding8Bit;
    cBoundary = randomBoundary();
}

MimeMultiPart::~MimeMultiPart() = default;

void MimeMultiPart::addPart(MimePart* part) { parts.append(part); }
const QList<MimePart*>& MimeMultiPart::getParts() const { return parts; }

void MimeMultiPart::setMimeType(MultiPartType type)
{
    this->type = type;
    cType = QString::fromLatin1(kMultiPartTypes[type]);
}

MimeMultiPart::MultiPartType MimeMultiPart::getMimeType() const { return type; }

void MimeMultiPart::prepare()
{
    content.clear();
    for (MimePart* part : qAsConst(parts)) {
        content += "--" + cBoundary.toUtf8() + "\r\n";
        // Preparing each child again picks up changes made since the last time.
        // MimePart::prepare() ends its text with CR LF, which puts the next boundary at the start
        // of a line.
        part->prepare();
        content += part->toString().toUtf8();
    }
    content += "--" + cBoundary.toUtf8() + "--\r\n";
    MimePart::prepare();
}
