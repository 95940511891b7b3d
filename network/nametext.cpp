#include "network/nametext.h"

namespace NameText {

int hex2dec(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char dec2hex(short n)
{
    if (n >= 0 && n <= 9)
        return char('0' + n);
    if (n >= 10 && n <= 15)
        return char('A' + n - 10);
    return char(-1);
}

QString urldecode(const char* bytes)
{
    QByteArray out;
    if (!bytes)
        return QString();
    const QByteArray in(bytes);
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '%' && i + 2 < in.size()) {
            const int hi = hex2dec(in.at(i + 1));
            const int lo = hex2dec(in.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                out.append(char((hi * 16 + lo) & 0xff));
                i += 2;
                continue;
            }
        }
        // Anything that is not a complete escape is copied as it stands.
        out.append(c);
    }
    const int nul = out.indexOf('\0');
    if (nul >= 0)
        out.truncate(nul);
    return QString::fromUtf8(out);
}

QString ssidDecode(const QString& text)
{
    return QString::fromUtf8(ssidBytes(text));
}

QByteArray ssidBytes(const QString& text)
{
    // The Wi-Fi client prints a network name's bytes with C-style escapes.
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c != '\\' || i + 1 >= in.size()) {
            out.append(c);
            continue;
        }
        const char n = in.at(i + 1);
        switch (n) {
        case '\\': out.append('\\'); ++i; continue;
        case '"': out.append('"'); ++i; continue;
        case 'e': out.append('\x1b'); ++i; continue;
        case 'n': out.append('\n'); ++i; continue;
        case 'r': out.append('\r'); ++i; continue;
        case 't': out.append('\t'); ++i; continue;
        case 'x':
            if (i + 3 < in.size() && hex2dec(in.at(i + 2)) >= 0 && hex2dec(in.at(i + 3)) >= 0) {
                out.append(char(hex2dec(in.at(i + 2)) * 16 + hex2dec(in.at(i + 3))));
                i += 3;
                continue;
            }
            break;
        default:
            break;
        }
        out.append(c);
    }
    return out;
}

} // namespace NameText
