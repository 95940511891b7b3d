/*
 * Converts between wpa_cli's printed text and the names, lists and states the program uses. A name
 * exists in three forms: as printed, as raw bytes and as shown; the bytes are the identity, so
 * duplicates and saved networks are matched on them. The list and status parsers cut text into
 * lines, take the bytes with nameBytes() and derive the shown form with shownName(), which
 * shownNameBytes() undoes. In the other direction ssidValueOfBytes() prepares a name for
 * set_network. No state is kept, so calls may come in any order.
 */
#include "network/wifitext.h"

#include "network/nametext.h"

#include <QSet>

#include <algorithm>

namespace WifiText {

namespace {

QStringList lines(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

QStringList fields(const QString& line)
{
    return line.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
}

// One character or byte of a name and how it shows.
struct Piece
{
    QString text;
    bool escaped = false;
    bool blank = false;
};

// Each byte gives exactly four characters, such as \x07 for 7; shownNameBytes() relies on the two
// digits.
QString escapedBytes(const QByteArray& raw, int from, int count)
{
    QString out;
    for (int k = from; k < from + count; ++k)
        out += QStringLiteral("\\x") + QString::fromLatin1(QByteArray(1, raw.at(k)).toHex());
    return out;
}

// Length of the UTF-8 sequence at i and its code point; 0 when it is none.
int utf8At(const QByteArray& raw, int i, uint* cp)
{
    // The cast to uchar matters where char is signed: bytes from 0x80 up would otherwise compare
    // as negative.
    const auto b = [&](int k) { return uchar(raw.at(k)); };
    const uchar lead = b(i);
    int n = 0;
    uint min = 0;
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    // 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xc2 && lead <= 0xdf) {
        n = 2;
        *cp = lead & 0x1f;
        min = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        n = 3;
        *cp = lead & 0x0f;
        min = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        n = 4;
        *cp = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the following bytes are read, so a sequence cut off at the end of the name is
    // not read past it.
    if (i + n > raw.size())
        return 0;
    for (int k = 1; k < n; ++k) {
        if ((b(i + k) & 0xc0) != 0x80)
            return 0;
        *cp = (*cp << 6) | (b(i + k) & 0x3f);
    }
    // Refuses overlong forms, surrogates and values beyond Unicode. The bytes e0 80 80 decode to
    // 0, below the 0x800 a three-byte form needs, so each is shown as an escape of its own.
    if (*cp < min || *cp > 0x10ffff || (*cp >= 0xd800 && *cp <= 0xdfff))
        return 0;
    return n;
}

int hexValue(QChar c)
{
    // Characters outside ASCII are refused before narrowing: U+0141 cut to a char would pass for
    // "A".
    return c.unicode() < 0x80 ? NameText::hex2dec(char(c.unicode())) : -1;
}

bool invisible(uint cp)
{
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0))
        return true;
    const QChar::Category c = QChar::category(cp);
    return c == QChar::Other_Format || c == QChar::Separator_Line || c == QChar::Separator_Paragraph;
}

} // namespace

QString shownName(const QByteArray& raw)
{
    QList<Piece> pieces;
    for (int i = 0; i < raw.size();) {
        uint cp = 0;
        const int n = utf8At(raw, i, &cp);
        Piece p;
        if (n == 0) {
            p.text = escapedBytes(raw, i, 1);
            p.escaped = true;
            ++i;
        } else {
            // An invisible character is escaped as a whole sequence: U+200B becomes \xe2\x80\x8b.
            p.escaped = invisible(cp);
            p.blank = !p.escaped && QChar::isSpace(cp);
            p.text = p.escaped ? escapedBytes(raw, i, n) : QString::fromUcs4(&cp, 1);
            i += n;
        }
        pieces << p;
    }
    // Blanks at either end show as bytes.
    for (int k = 0; k < pieces.size() && pieces.at(k).blank; ++k)
        pieces[k] = Piece{escapedBytes(pieces.at(k).text.toUtf8(), 0, pieces.at(k).text.toUtf8().size()), true, false};
    // Works inward from the end, so " Bar " shows as \x20Bar\x20 while inner blanks stay. In a
    // name of blanks only, the loop above has already escaped them all and this one stops at once.
    for (int k = pieces.size() - 1; k >= 0 && pieces.at(k).blank; --k)
        pieces[k] = Piece{escapedBytes(pieces.at(k).text.toUtf8(), 0, pieces.at(k).text.toUtf8().size()), true, false};
    QString out;
    for (int k = 0; k < pieces.size(); ++k) {
        const Piece& p = pieces.at(k);
        out += p.text;
        // A backslash that could be read as the start of an escape is doubled.
        if (!p.escaped && p.text == QLatin1String("\\") && k + 1 < pieces.size()) {
            // An escaped piece also starts with a backslash, so one in front of it is doubled too.
            // The four characters \x41 as a real name show as \\x41 and are not read back as "A".
            const QChar next = pieces.at(k + 1).text.at(0);
            if (next == QLatin1Char('\\') || next == QLatin1Char('x'))
                out += QLatin1Char('\\');
        }
    }
    return out;
}

QByteArray shownNameBytes(const QString& shown)
{
    QByteArray out;
    int plainFrom = 0;
    const auto flush = [&](int to) { out += shown.mid(plainFrom, to - plainFrom).toUtf8(); };
    for (int i = 0; i + 1 < shown.size(); ++i) {
        if (shown.at(i) != QLatin1Char('\\'))
            continue;
        const QChar next = shown.at(i + 1);
        if (next == QLatin1Char('\\')) {
            // Copies the text up to and including the first backslash, then skips the second, so a
            // pair yields one.
            flush(i + 1);
            plainFrom = i + 2;
            ++i;
        } else if (next == QLatin1Char('x') && i + 3 < shown.size()) {
            const int hi = hexValue(shown.at(i + 2));
            const int lo = hexValue(shown.at(i + 3));
            // Without two hex digits this is no escape; the backslash stays in the plain text that
            // a later flush copies.
            if (hi < 0 || lo < 0)
                continue;
            flush(i);
            out += char(hi * 16 + lo);
            plainFrom = i + 4;
            i += 3;
        }
    }
    flush(shown.size());
    return out;
}

QString decodeName(const QString& printed)
{
    QString name = NameText::ssidDecode(printed);
    const int nul = name.indexOf(QChar(0));
    if (nul >= 0)
        name.truncate(nul);
    return name;
}

QByteArray nameBytes(const QString& printed)
{
    return NameText::ssidBytes(printed);
}

QList<ScanEntry> parseScanResults(const QString& text)
{
    struct Ranked
    {
        int level;
        ScanEntry entry;
    };
    QList<Ranked> found;
    QSet<QByteArray> seen;
    const QStringList all = lines(text);
    for (int i = 1; i < all.size(); ++i) {
        QStringList f = fields(all.at(i));
        if (f.size() != 5)
            continue;
        // Taken before the fields are trimmed, because blanks at either end belong to the name.
        const QByteArray raw = nameBytes(f.at(4));
        for (QString& s : f)
            s = s.trimmed();
        if (f.at(4).isEmpty())
            continue;
        // A name of zero bytes only, or that starts with one, is hidden.
        if (decodeName(f.at(4)).isEmpty() || seen.contains(raw))
            continue;
        seen.insert(raw);
        // The level is parsed only for sorting; the entry keeps the printed text. As repeats were
        // dropped above, a name listed at -70 and then at -40 stays at -70.
        found << Ranked{f.at(2).toInt(), ScanEntry{f.at(2), f.at(3), shownName(raw), raw}};
    }
    // The stable sort leaves networks of equal level in the order printed.
    std::stable_sort(found.begin(), found.end(), [](const Ranked& a, const Ranked& b) { return a.level > b.level; });
    QList<ScanEntry> out;
    out.reserve(found.size());
    for (const Ranked& r : qAsConst(found))
        out << r.entry;
    return out;
}

Status parseStatus(const QString& text)
{
    Status s;
    for (const QString& raw : lines(text)) {
        // The trimmed line serves for matching keys; "bssid=" cannot be taken for "ssid=" because
        // the match is at the start.
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("bssid=")))
            s.bssid = line.mid(6);
        else if (line.startsWith(QLatin1String("wpa_state=")))
            s.state = line.mid(10);
        else if (line.startsWith(QLatin1String("ssid="))) {
            // The name's bytes start right after "ssid=", blanks included.
            const int at = raw.indexOf(QLatin1String("ssid="));
            s.raw = nameBytes(raw.mid(at + 5));
            s.ssid = shownName(s.raw);
        }
    }
    return s;
}

QList<SavedNetwork> parseNetworkList(const QString& text)
{
    QList<SavedNetwork> out;
    const QStringList all = lines(text);
    for (int i = 1; i < all.size(); ++i) {
        const QStringList f = fields(all.at(i));
        if (f.size() < 3)
            continue;
        const QByteArray raw = nameBytes(f.at(1));
        // An id that is not a number becomes 0. Unlike in the scan results, empty and repeated
        // names are kept.
        out << SavedNetwork{f.at(0).trimmed().toInt(), shownName(raw), raw};
    }
    return out;
}

int findNetworkId(const QString& listText, const QString& ssid)
{
    // The shown name is turned back into bytes, so both lookups compare the same form.
    return findNetworkIdByBytes(listText, shownNameBytes(ssid));
}

int findNetworkIdByBytes(const QString& listText, const QByteArray& raw)
{
    if (lines(listText).size() < 2)
        return -1;
    int id = -1;
    for (const SavedNetwork& n : parseNetworkList(listText)) {
        // No break here: the loop runs on so that the last match wins.
        if (n.raw == raw)
            id = n.id;
    }
    return id;
}

int parseRssi(const QString& text)
{
    const QString first = lines(text).value(0).trimmed();
    if (!first.startsWith(QLatin1String("RSSI=")))
        return 0;
    // "RSSI=-52" gives -52. Text that is not a number gives 0, the same as a missing value.
    return first.mid(5).toInt();
}

QString lastState(const QString& text)
{
    QString state;
    for (const QString& raw : lines(text)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("wpa_state=")))
            state = line.mid(10);
    }
    return state;
}

bool isOk(const QString& reply)
{
    QString r = reply;
    // Only newlines go: "OK\n" passes, while "OK" followed by a blank does not.
    r.remove(QLatin1Char('\n'));
    return r == QLatin1String("OK");
}

bool passphraseAcceptable(const QString& psk)
{
    // Counting characters equals counting bytes here, since the next check admits ASCII only.
    if (psk.size() < 8 || psk.size() > 63)
        return false;
    return std::all_of(psk.begin(), psk.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
}

QString ssidValue(const QString& ssid)
{
    return ssidValueOfBytes(ssid.toUtf8());
}

QString ssidValueOfBytes(const QByteArray& raw)
{
    const QString text = QString::fromUtf8(raw);
    // Invalid UTF-8 decodes to replacement characters, which encode to other bytes, so the
    // comparison fails and hex is used. The name a"b becomes 612262, without quotes; an empty name
    // counts as plain and gives two quotes.
    const bool plain = text.toUtf8() == raw && std::all_of(text.begin(), text.end(), [](QChar c) {
        const ushort u = c.unicode();
        return u >= 0x20 && u != 0x7f && !(u >= 0x80 && u < 0xa0) && c != QLatin1Char('"');
    });
    if (plain)
        return QLatin1Char('"') + text + QLatin1Char('"');
    return QString::fromLatin1(raw.toHex());
}

} // namespace WifiText
