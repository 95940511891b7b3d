/*
 * Converts bytes to quoted-printable text and back. encode() adds no line breaks and leaves
 * folding to its caller; decode() takes out the soft breaks that folding put in.
 */
#include "report/quotedprintable.h"

QString QuotedPrintable::encode(const QByteArray& input)
{
    static const char hex[] = "0123456789ABCDEF";
    QString output;
    output.reserve(input.size() * 3);
    for (const char ch : input) {
        // Unsigned, because a negative char would give a wrong table index. Byte 0xC3 splits into
        // 12 and 3 and becomes "=C3".
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte <= 0x7E && byte != '=') {
            output.append(QLatin1Char(ch));
        } else {
            output.append(QLatin1Char('='));
            output.append(QLatin1Char(hex[byte >> 4]));
            output.append(QLatin1Char(hex[byte & 0x0F]));
        }
    }
    return output;
}

static int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

QByteArray QuotedPrintable::decode(const QString& input)
{
    QByteArray output;
    output.reserve(input.size());
    const int n = input.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = input.at(i);
        if (c != QLatin1Char('=')) {
            output.append(c.toLatin1());
            continue;
        }
        // A soft break is accepted with a bare LF as well as with CR LF.
        if (i + 1 < n && input.at(i + 1) == QLatin1Char('\n')) {
            i += 1;
            continue;
        }
        if (i + 2 < n && input.at(i + 1) == QLatin1Char('\r') && input.at(i + 2) == QLatin1Char('\n')) {
            i += 2;
            continue;
        }
        const int hi = i + 1 < n ? hexValue(input.at(i + 1)) : -1;
        const int lo = i + 2 < n ? hexValue(input.at(i + 2)) : -1;
        // An incomplete or non-hex escape is no error: the "=" is kept and what follows is read as
        // ordinary text, so "=4" at the end stays "=4".
        if (hi < 0 || lo < 0) {
            output.append('=');
            continue;
        }
        output.append(char((hi << 4) | lo));
        i += 2;
    }
    return output;
}
