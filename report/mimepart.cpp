/*
 * Turns a body and its attributes into MIME text, and folds encoded bodies to a line length.
 * toString() calls prepare() on first use and from then on returns the stored mimeString. The
 * setters do not clear that text, so a part changed later needs another prepare(). Subclasses such
 * as MimeText fill content first and then call MimePart::prepare(), which writes the headers, a
 * blank line and the body.
 */
#include "report/mimepart.h"

#include "report/quotedprintable.h"

MimeContentFormatter::MimeContentFormatter(int maxLength)
    : max_length(maxLength)
{
}

void MimeContentFormatter::setMaxLength(int length) { max_length = length; }
int MimeContentFormatter::getMaxLength() const { return max_length; }

QString MimeContentFormatter::format(const QString& content, bool quotedPrintable) const
{
    QString out;
    // Room for three extra characters per line; qMax avoids a division by zero when the limit is
    // 0.
    out.reserve(content.size() + content.size() / qMax(1, max_length) * 3 + 3);
    int chars = 0;
    for (const QChar c : content) {
        if (quotedPrintable) {
            if (c == QLatin1Char('\n')) {
                out.append(c);
                chars = 0;
                continue;
            }
            ++chars;
            // With a limit of 76, the character that would be the 76th moves to the next line and
            // leaves its column to the "=" of the soft break. An escape starting at column 74
            // would reach column 76, so it moves as a whole; one starting at 73 ends at 75 and
            // stays.
            if (chars >= max_length || (c == QLatin1Char('=') && chars >= max_length - 2)) {
                out.append(QLatin1String("=\r\n"));
                chars = 1;
            }
        } else {
            ++chars;
            // Here the break needs no column of its own, so a line holds the full 76 characters
            // and the 77th starts the next.
            if (chars > max_length) {
                out.append(QLatin1String("\r\n"));
                chars = 1;
            }
        }
        out.append(c);
    }
    return out;
}

// Names in a header parameter stay on their line.
static QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// Used for 7bit and 8bit bodies, which end at the first NUL byte. Base64 and quoted-printable
// bodies keep such bytes.
static QByteArray upToNul(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul >= 0 ? bytes.left(nul) : bytes;
}

MimePart::MimePart()
    : cEncoding(Encoding7Bit)
    , prepared(false)
    , formatter(76)
{
}

MimePart::~MimePart() = default;

const QString& MimePart::getHeader() const { return header; }
const QByteArray& MimePart::getContent() const { return content; }
void MimePart::setContent(const QByteArray& content) { this->content = content; }
void MimePart::setHeader(const QString& header) { this->header = header; }
void MimePart::addHeaderLine(const QString& line) { header += line + QLatin1String("\r\n"); }
void MimePart::setContentId(const QString& cId) { this->cId = cId; }
const QString& MimePart::getContentId() const { return cId; }
void MimePart::setContentName(const QString& cName) { this->cName = cName; }
const QString& MimePart::getContentName() const { return cName; }
void MimePart::setContentType(const QString& cType) { this->cType = cType; }
const QString& MimePart::getContentType() const { return cType; }
void MimePart::setCharset(const QString& charset) { cCharset = charset; }
const QString& MimePart::getCharset() const { return cCharset; }
void MimePart::setEncoding(Encoding enc) { cEncoding = enc; }
MimePart::Encoding MimePart::getEncoding() const { return cEncoding; }
MimeContentFormatter& MimePart::getContentFormatter() { return formatter; }

QString MimePart::toString()
{
    if (!prepared)
        prepare();
    return mimeString;
}

void MimePart::prepare()
{
    mimeString = QStringLiteral("Content-Type: ") + cType;
    if (!cName.isEmpty())
        mimeString += QLatin1String("; name=\"") + withoutLineBreaks(cName) + QLatin1Char('"');
    if (!cCharset.isEmpty())
        mimeString += QLatin1String("; charset=") + cCharset;
    if (!cBoundary.isEmpty())
        mimeString += QLatin1String("; boundary=") + cBoundary;
    mimeString += QLatin1String("\r\n");

    mimeString += QLatin1String("Content-Transfer-Encoding: ");
    switch (cEncoding) {
    case Encoding7Bit: mimeString += QLatin1String("7bit\r\n"); break;
    case Encoding8Bit: mimeString += QLatin1String("8bit\r\n"); break;
    case EncodingBase64: mimeString += QLatin1String("base64\r\n"); break;
    case EncodingQuotedPrintable: mimeString += QLatin1String("quoted-printable\r\n"); break;
    }

    if (!cId.isEmpty())
        mimeString += QLatin1String("Content-ID: <") + cId + QLatin1String(">\r\n");

    // The added CR LF makes the blank line that ends the headers. Text given to setHeader() must
    // therefore end in CR LF itself, as addHeaderLine() ensures for its lines.
    mimeString += header + QLatin1String("\r\n");

    switch (cEncoding) {
    case Encoding7Bit:
        // Only ASCII passes this trip through Latin-1 unchanged.
        mimeString += QString::fromUtf8(QString::fromUtf8(upToNul(content)).toLatin1());
        break;
    case Encoding8Bit:
        mimeString += QString::fromUtf8(upToNul(content));
        break;
    case EncodingBase64:
        mimeString += formatter.format(QString::fromLatin1(content.toBase64()), false);
        break;
    case EncodingQuotedPrintable:
        // encode() turns line ends into "=0D" and "=0A", so the soft breaks added by format() are
        // the only real ones.
        mimeString += formatter.format(QuotedPrintable::encode(content), true);
        break;
    }
    mimeString += QLatin1String("\r\n");
    prepared = true;
}
