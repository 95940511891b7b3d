#include "network/wifitext.h"

#include "core/gdata.h"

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

} // namespace

QString decodeName(const QString& printed)
{
    // SSIDDecode touches no state of the hub; one private instance serves all threads.
    static GData* const decoder = new GData;
    QString name = decoder->SSIDDecode(printed);
    const int nul = name.indexOf(QChar(0));
    if (nul >= 0)
        name.truncate(nul);
    return name;
}

QList<ScanEntry> parseScanResults(const QString& text)
{
    QList<ScanEntry> out;
    QStringList seen;
    const QStringList all = lines(text);
    for (int i = 1; i < all.size(); ++i) {
        QStringList f = fields(all.at(i));
        if (f.size() != 5)
            continue;
        for (QString& s : f)
            s = s.trimmed();
        if (f.at(4).isEmpty())
            continue;
        const QString name = decodeName(f.at(4));
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen << name;
        out << ScanEntry{f.at(2), f.at(3), name};
    }
    std::stable_sort(out.begin(), out.end(), [](const ScanEntry& a, const ScanEntry& b) {
        return a.level.toInt() > b.level.toInt();
    });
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
        else if (line.startsWith(QLatin1String("ssid=")))
            s.ssid = decodeName(line.mid(5));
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
        out << SavedNetwork{f.at(0).trimmed().toInt(), decodeName(f.at(1).trimmed())};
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
    return std::all_of(psk.begin(), psk.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
}

QString ssidValue(const QString& ssid)
{
    const bool plain = std::all_of(ssid.begin(), ssid.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() != 0x7f && c != QLatin1Char('"');
    });
    if (plain)
        return QLatin1Char('"') + ssid + QLatin1Char('"');
    return QString::fromLatin1(ssid.toUtf8().toHex());
}

} // namespace WifiText
