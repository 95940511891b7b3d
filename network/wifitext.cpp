/*
 * Turns the text replies of wpa_cli into values, and network names into values that can be handed
 * to it. Replies are cut into lines and tab-separated fields, and each name found there goes
 * through one shared GData decoder twice, to readable text and to raw bytes, so a caller can match
 * on either. The find functions take the list text itself and run the list parser on it. Nothing
 * but the decoder outlives a call.
 */
#include "network/wifitext.h"

#include "core/gdata.h"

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

GData& decoder()
{
    // SSIDDecode touches no state of the hub; one private instance serves all threads.
    static GData* const hub = new GData;
    return *hub;
}

} // namespace

QString decodeName(const QString& printed)
{
    QString name = decoder().SSIDDecode(printed);
    // A name padded with zero bytes ends at the first one, so one made of zero bytes alone comes
    // out empty and the scan list leaves it out.
    const int nul = name.indexOf(QChar(0));
    if (nul >= 0)
        name.truncate(nul);
    return name;
}

QByteArray nameBytes(const QString& printed)
{
    return decoder().SSIDBytes(printed);
}

QList<ScanEntry> parseScanResults(const QString& text)
{
    struct Ranked
    {
        int level;
        ScanEntry entry;
    };
    QList<Ranked> found;
    QSet<QString> seen;
    const QStringList all = lines(text);
    for (int i = 1; i < all.size(); ++i) {
        QStringList f = fields(all.at(i));
        if (f.size() != 5)
            continue;
        // Taken before the trimming below, because blanks at either end belong to the name's
        // bytes.
        const QByteArray raw = nameBytes(f.at(4));
        for (QString& s : f)
            s = s.trimmed();
        if (f.at(4).isEmpty())
            continue;
        const QString name = decodeName(f.at(4));
        // Repeats are dropped before the sort: a name seen first at -70 and again at -40 is listed
        // with -70.
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        // The level is ranked as a number; compared as text, -60 would come before -45.
        found << Ranked{f.at(2).toInt(), ScanEntry{f.at(2), f.at(3), name, raw}};
    }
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
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("bssid=")))
            s.bssid = line.mid(6);
        else if (line.startsWith(QLatin1String("wpa_state=")))
            s.state = line.mid(10);
        else if (line.startsWith(QLatin1String("ssid="))) {
            s.ssid = decodeName(line.mid(5));
            // The name's bytes start right after "ssid=", blanks included.
            const int at = raw.indexOf(QLatin1String("ssid="));
            s.raw = nameBytes(raw.mid(at + 5));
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
        out << SavedNetwork{f.at(0).trimmed().toInt(), decodeName(f.at(1).trimmed()), nameBytes(f.at(1))};
    }
    return out;
}

int findNetworkId(const QString& listText, const QString& ssid)
{
    if (lines(listText).size() < 2)
        return -1;
    int id = -1;
    for (const SavedNetwork& n : parseNetworkList(listText)) {
        if (n.ssid == ssid)
            id = n.id;
    }
    return id;
}

// Unlike in the search by text, blanks at the ends count here, because the list parser trims the
// text but not the bytes.
int findNetworkIdByBytes(const QString& listText, const QByteArray& raw)
{
    if (lines(listText).size() < 2)
        return -1;
    int id = -1;
    for (const SavedNetwork& n : parseNetworkList(listText)) {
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
    r.remove(QLatin1Char('\n'));
    return r == QLatin1String("OK");
}

bool passphraseAcceptable(const QString& psk)
{
    if (psk.size() < 8 || psk.size() > 63)
        return false;
    // Only ASCII passes, so the size checked above is also the number of bytes. A raw key of 64
    // hex digits is refused by that size.
    return std::all_of(psk.begin(), psk.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
}

QString ssidValue(const QString& ssid)
{
    return ssidValueOfBytes(ssid.toUtf8());
}

QString ssidValueOfBytes(const QByteArray& raw)
{
    const QString text = QString::fromUtf8(raw);
    // Bytes that are not valid UTF-8 decode to replacement characters and so do not read back the
    // same. The bytes 41 22 42 (A"B) hold a quote and become 412242 without quotes, while 41 42
    // become "AB" in quotes. An empty name passes and gives just the two quotes.
    const bool plain = text.toUtf8() == raw && std::all_of(text.begin(), text.end(), [](QChar c) {
        const ushort u = c.unicode();
        return u >= 0x20 && u != 0x7f && !(u >= 0x80 && u < 0xa0) && c != QLatin1Char('"');
    });
    if (plain)
        return QLatin1Char('"') + text + QLatin1Char('"');
    return QString::fromLatin1(raw.toHex());
}

} // namespace WifiText
