// Readers of wpa_cli's texts and the SNTP packets, without any process or socket.
#include "network/sntp.h"
#include "network/wifitext.h"
#include "tests/support/testroot.h"

#include <QtEndian>
#include <QtTest>

using WifiText::ScanEntry;

// The readers drop the first line whatever it says, so each sample has to begin with one.
static const char kScanHeader[] = "bssid / frequency / signal level / flags / ssid\n";
static const char kListHeader[] = "network id / ssid / bssid / flags\n";

// Two groups: the readers of wpa_cli's texts, and the SNTP request and reply. A network name takes
// three forms here: as wpa_cli prints it with escapes, as raw bytes, and as shown to the operator.
// The bytes identify the network, so the tests check that they survive each step and that
// different bytes do not look alike on screen.
class TestWifiText : public QObject
{
    Q_OBJECT
private slots:
    void scanResults_data();
    void scanResults();
    void manyScanResults();
    void nameBytesKept_data();
    void nameBytesKept();
    void shownNames_data();
    void shownNames();
    void status_data();
    void status();
    void findNetwork_data();
    void findNetwork();
    void rssiAndPollState_data();
    void rssiAndPollState();
    void ssidValue_data();
    void ssidValue();
    void passphrase_data();
    void passphrase();

    void sntpRequestReadIndependently();
    void sntpReply_data();
    void sntpReply();
    void sntpPickReply();
};

void TestWifiText::scanResults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ssids");
    QTest::addColumn<QStringList>("levels");
    QTest::addColumn<QStringList>("flags");

    const QString h = QString::fromLatin1(kScanHeader);
    // Position decides and not strength: -70 is kept although the later line has -40.
    QTest::newRow("same name at two levels: first line wins")
        << h + "aa:01\t2412\t-70\t[WPA2-PSK-CCMP][ESS]\tWard\naa:02\t2437\t-40\t[ESS]\tWard\n"
        << QStringList{"Ward"} << QStringList{"-70"} << QStringList{"[WPA2-PSK-CCMP][ESS]"};
    // A network line has exactly five fields divided by tabs. Lines with fewer or more are left
    // out, and reading goes on with the next.
    QTest::newRow("4 or 6 fields skipped")
        << h + "aa:01\t2412\t-50\t[ESS]\naa:02\t2412\t-51\t[ESS]\tSix\textra\naa:03\t2412\t-52\t[ESS]\tFive\n"
        << QStringList{"Five"} << QStringList{"-52"} << QStringList{"[ESS]"};
    // Names are compared after decoding, so the escaped and the plain spelling of the same bytes
    // count as one network.
    QTest::newRow("escaped names decoded, escaped duplicate dropped")
        << h + "aa:01\t2412\t-50\t[ESS]\tCaf\\xc3\\xa9\naa:02\t2412\t-60\t[ESS]\tCaf\xc3\xa9\n"
             "aa:03\t2412\t-61\t[ESS]\tsay \\\"hi\\\"\naa:04\t2412\t-62\t[ESS]\tback\\\\slash\n"
        << QStringList{QString::fromUtf8("Caf\xc3\xa9"), "say \"hi\"", "back\\slash"}
        << QStringList{"-50", "-61", "-62"} << QStringList{"[ESS]", "[ESS]", "[ESS]"};
    // Names made only of blanks or zero bytes are left out. Blanks around other text belong to the
    // name and are shown as \x20, so that they can be seen.
    QTest::newRow("empty, blank and hidden names skipped")
        << h + "aa:01\t2412\t-50\t[ESS]\t\naa:02\t2412\t-51\t[ESS]\t   \naa:03\t2412\t-52\t[ESS]\t\\x00\\x00\\x00\n"
             "aa:04\t2412\t-53\t[ESS]\t Kept \n"
        << QStringList{"\\x20Kept\\x20"} << QStringList{"-53"} << QStringList{"[ESS]"};
    // Sorting moves whole entries, so the flags follow their names: [C] goes to the middle
    // together with C.
    QTest::newRow("ordered by level, strongest first")
        << h + "aa:01\t2412\t-45\t[A]\tA\naa:02\t2412\t-80\t[B]\tB\naa:03\t2412\t-60\t[C]\tC\n"
        << QStringList{"A", "C", "B"} << QStringList{"-45", "-60", "-80"} << QStringList{"[A]", "[C]", "[B]"};
    QTest::newRow("header only") << h << QStringList() << QStringList() << QStringList();
    QTest::newRow("first line is never a network")
        << QString("aa:01\t2412\t-45\t[A]\tA") << QStringList() << QStringList() << QStringList();
}

void TestWifiText::scanResults()
{
    QFETCH(QString, text);
    QFETCH(QStringList, ssids);
    QFETCH(QStringList, levels);
    QFETCH(QStringList, flags);
    QStringList gotSsids, gotLevels, gotFlags;
    for (const ScanEntry& e : WifiText::parseScanResults(text)) {
        gotSsids << e.ssid;
        gotLevels << e.level;
        gotFlags << e.flags;
    }
    QCOMPARE(gotSsids, ssids);
    QCOMPARE(gotLevels, levels);
    QCOMPARE(gotFlags, flags);
}

void TestWifiText::manyScanResults()
{
    // 20 000 networks, each name twice: read in linear time, first line of a name kept.
    QString text = QString::fromLatin1(kScanHeader);
    // Levels run from -30 to -89 and then start over: i = 0 gives -30, i = 59 gives -89, i = 60
    // gives -30 again.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("aa:%1\t2412\t-%2\t[ESS]\tnet%1\n").arg(i).arg(30 + i % 60);
    // These repeats are stronger than any first line, so if one of them counted, the first level
    // below would be -10.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("bb:%1\t2412\t-10\t[ESS]\tnet%1\n").arg(i);
    const QList<ScanEntry> all = WifiText::parseScanResults(text);
    QCOMPARE(all.size(), 20000);
    QCOMPARE(all.first().level, QStringLiteral("-30"));
    // net0, net60 and others share -30. The sort keeps the order of equal levels, so net0 stays in
    // front.
    QCOMPARE(all.first().ssid, QStringLiteral("net0"));
    // 19979 is 333 x 60 - 1, the highest index below 20000 that leaves 59 when divided by 60.
    QCOMPARE(all.last().level, QStringLiteral("-89"));
    QCOMPARE(all.last().ssid, QStringLiteral("net19979"));  // the last of level -89, order kept
}

void TestWifiText::nameBytesKept_data()
{
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("value");  // for set_network ... ssid
    QTest::newRow("plain") << "Clinic" << QByteArray("Clinic") << "\"Clinic\"";
    QTest::newRow("UTF-8 escapes") << "Caf\\xc3\\xa9" << QByteArray("Caf\xc3\xa9") << QString::fromUtf8("\"Caf\xc3\xa9\"");
    // Bytes that are not UTF-8 cannot be written as quoted text, so the value is their hex digits
    // without quotes.
    QTest::newRow("not UTF-8: hex") << "\\xd6\\xd0\\xce\\xc4" << QByteArray("\xd6\xd0\xce\xc4") << "d6d0cec4";
    // The length 9 is given because a literal without it would end at the zero byte.
    QTest::newRow("zero byte kept: hex") << "nul\\x00after" << QByteArray("nul\0after", 9) << "6e756c006166746572";
    QTest::newRow("blanks at the ends kept") << " a b " << QByteArray(" a b ") << "\" a b \"";
    // c2 85 is valid UTF-8 but stands for a control character, and that is enough to choose hex.
    QTest::newRow("C1 control character: hex") << "a\\xc2\\x85" << QByteArray("a\xc2\x85") << "61c285";
    // The reader first removes the escapes, leaving the four bytes 61 22 62 5c. A quote inside a
    // quoted value would end it early, so hex is used.
    QTest::newRow("escaped quote and backslash: hex") << "a\\\"b\\\\" << QByteArray("a\"b\\") << "6122625c";
}

void TestWifiText::nameBytesKept()
{
    QFETCH(QString, printed);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, value);
    QCOMPARE(WifiText::nameBytes(printed), bytes);
    QCOMPARE(WifiText::ssidValueOfBytes(bytes), value);
    // The same bytes from each of the three texts.
    const QString scan = QString::fromLatin1(kScanHeader) + "aa:01\t2412\t-50\t[ESS]\t" + printed + "\n";
    const QList<ScanEntry> entries = WifiText::parseScanResults(scan);
    QCOMPARE(entries.size(), 1);
    // Scan, status and network list print a name in the same way. All three must lead to the same
    // bytes, or a network seen in the scan would not match its saved entry.
    QCOMPARE(entries.first().raw, bytes);
    QCOMPARE(WifiText::parseStatus("ssid=" + printed + "\nwpa_state=COMPLETED\n").raw, bytes);
    const QString list = QString::fromLatin1(kListHeader) + "3\t" + printed + "\tany\t\n";
    QCOMPARE(WifiText::findNetworkIdByBytes(list, bytes), 3);
}

void TestWifiText::shownNames_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("Clinic") << "Clinic";
    QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9") << QString::fromUtf8("Caf\xc3\xa9");
    // 32 bytes is the longest name a network can have. Each byte becomes four characters here, so
    // a shown name can reach 128 characters.
    QTest::newRow("32 x ff") << QByteArray(32, '\xff') << QString("\\xff").repeated(32);
    QTest::newRow("32 x fe") << QByteArray(32, '\xfe') << QString("\\xfe").repeated(32);
    QTest::newRow("a zero byte does not end it") << QByteArray("Clinic\0xyz", 10) << "Clinic\\x00xyz";
    // A name cut in the middle of a character keeps its readable part, and only the leftover bytes
    // are escaped.
    QTest::newRow("cut after 1 of 2 bytes") << QByteArray("Caf\xc3") << "Caf\\xc3";
    QTest::newRow("cut after 2 of 3 bytes") << QByteArray("Caf\xe2\x82") << "Caf\\xe2\\x82";
    // e2 80 8b is valid UTF-8 but invisible on screen, so it is escaped too. The literal is split
    // in two because the "c" would otherwise be read as another hex digit of \x8b.
    QTest::newRow("control and format characters") << QByteArray("a\tb\xe2\x80\x8b" "c\x7f")
                                                   << "a\\x09b\\xe2\\x80\\x8bc\\x7f";
    QTest::newRow("C1 control character") << QByteArray("a\xc2\x85") << "a\\xc2\\x85";
    // Only the outer blanks are escaped; the one between a and b can be seen as it is.
    QTest::newRow("blanks at the ends") << QByteArray("  a b ") << "\\x20\\x20a b\\x20";
    // Here the backslash, x and two f are four real characters of the name. Without the doubling
    // they would read back as the single byte ff.
    QTest::newRow("backslash before x doubled") << QByteArray("C:\\xff") << "C:\\\\xff";
    QTest::newRow("backslash before an escape doubled") << QByteArray("a\\\xff") << "a\\\\\\xff";
    // No x follows, so the backslash cannot be mistaken for an escape and stays single.
    QTest::newRow("lone backslash kept") << QByteArray("a\\b") << "a\\b";
    // These bytes follow the three-byte pattern but give U+D800, a surrogate, which UTF-8 does not
    // allow.
    QTest::newRow("surrogate code point is not UTF-8") << QByteArray("\xed\xa0\x80") << "\\xed\\xa0\\x80";
}

// Shown as the operator can tell them apart; the bytes come back whole.
void TestWifiText::shownNames()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);
    QCOMPARE(WifiText::shownName(raw), shown);
    // The way back matters because the shown text is also used to look a network up, as in
    // findNetwork.
    QCOMPARE(WifiText::shownNameBytes(shown), raw);
    // U+FFFD replaces whatever cannot be decoded, so different names would look the same and their
    // bytes would be lost.
    QVERIFY(!shown.contains(QChar(0xfffd)));
    // No other row's bytes show the same.
    QSet<QString> all;
    int rows = 0;
    // Near misses on purpose: a real ff byte beside the typed characters \xff, and a leading blank
    // beside the typed \x20. Two that showed the same would make the set smaller than the row
    // count.
    for (const QByteArray& r : {QByteArray(32, '\xff'), QByteArray(32, '\xfe'), QByteArray("Clinic\0xyz", 10),
                                QByteArray("Clinic"), QByteArray("Caf\xc3"), QByteArray("Caf\xe2\x82"),
                                QByteArray("C:\\xff"), QByteArray("C:\xff"), QByteArray("a\\\xff"),
                                QByteArray("a\\xff"), QByteArray(" a"), QByteArray("\\x20a")}) {
        all.insert(WifiText::shownName(r));
        ++rows;
    }
    QCOMPARE(all.size(), rows);
}

void TestWifiText::status_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bssid");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("ssid");

    QTest::newRow("completed")
        << "bssid=02:1a:11:f0:00:01\nfreq=2437\nssid=Clinic\nid=0\nmode=station\nwpa_state=COMPLETED\n"
           "ip_address=192.168.1.23\np2p_device_address=02:00:00:00:00:09\naddress=02:00:00:5e:10:01\n"
        << "02:1a:11:f0:00:01" << "COMPLETED" << "Clinic";
    // The key ends at the first "=", so the whole rest of the line is the name, even when it looks
    // like another setting.
    QTest::newRow("a name cannot fake the state")
        << "bssid=02:1a:11:f0:00:01\nssid=wpa_state=COMPLETED\nwpa_state=SCANNING\n"
        << "02:1a:11:f0:00:01" << "SCANNING" << "wpa_state=COMPLETED";
    QTest::newRow("a name cannot fake the access point")
        << "bssid=02:1a:11:f0:00:01\nssid=bssid=aa\nwpa_state=COMPLETED\n"
        << "02:1a:11:f0:00:01" << "COMPLETED" << "bssid=aa";
    // The line is trimmed before it is split, so blanks around it reach neither the key nor the
    // value.
    QTest::newRow("escaped name decoded, lines trimmed")
        << "  bssid=02:1a:11:f0:00:02 \n ssid=Caf\\xc3\\xa9\n wpa_state=COMPLETED \n"
        << "02:1a:11:f0:00:02" << "COMPLETED" << QString::fromUtf8("Caf\xc3\xa9");
    QTest::newRow("not associated") << "wpa_state=DISCONNECTED\naddress=02:00:00:5e:10:01\n"
                                    << "" << "DISCONNECTED" << "";
    // No output gives empty fields and not an error, so callers have to treat an empty state as
    // not connected.
    QTest::newRow("empty") << "" << "" << "" << "";
}

void TestWifiText::status()
{
    QFETCH(QString, text);
    QFETCH(QString, bssid);
    QFETCH(QString, state);
    QFETCH(QString, ssid);
    const WifiText::Status s = WifiText::parseStatus(text);
    QCOMPARE(s.bssid, bssid);
    QCOMPARE(s.state, state);
    QCOMPARE(s.ssid, ssid);
    // lastState reads the same text on its own and has to agree with parseStatus in each row.
    QCOMPARE(WifiText::lastState(text), state);
}

void TestWifiText::findNetwork_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("saved");

    const QString h = QString::fromLatin1(kListHeader);
    // The lookup returns id 2, the later Dup, while the parsed list keeps both entries and their
    // order.
    QTest::newRow("same name twice: the last counts")
        << h + "0\tDup\tany\t\n1\tOther\tany\t[CURRENT]\n2\tDup\tany\t[DISABLED]\n" << "Dup" << 2
        << QStringList{"Dup", "Other", "Dup"};
    QTest::newRow("escaped form found by its decoded name")
        << h + "4\tCaf\\xc3\\xa9\tany\t\n" << QString::fromUtf8("Caf\xc3\xa9") << 4
        << QStringList{QString::fromUtf8("Caf\xc3\xa9")};
    // " 7 " is read as 7, but the blanks of " Ward " are part of the name. The second line has two
    // fields and is left out, or its id 8 would be in the way.
    QTest::newRow("id trimmed, the name's blanks kept, short lines skipped")
        << h + " 7 \t Ward \tany\t\n8\tWard\n" << "\\x20Ward\\x20" << 7 << QStringList{"\\x20Ward\\x20"};
    // The zero byte and the x after it belong to the name, so plain "Clinic" must not find this
    // entry.
    QTest::newRow("a name that shows alike is another name")
        << h + "5\tClinic\\x00x\tany\t\n" << "Clinic" << -1 << QStringList{"Clinic\\x00x"};
    QTest::newRow("names compared exactly") << h + "0\tward\tany\t\n" << "Ward" << -1 << QStringList{"ward"};
    QTest::newRow("header only") << h << "Ward" << -1 << QStringList();
    // -1 stands for not found. It cannot be 0, which is a valid network id.
    QTest::newRow("no output") << "" << "Ward" << -1 << QStringList();
}

void TestWifiText::findNetwork()
{
    QFETCH(QString, list);
    QFETCH(QString, ssid);
    QFETCH(int, id);
    QFETCH(QStringList, saved);
    QCOMPARE(WifiText::findNetworkId(list, ssid), id);
    QStringList names;
    for (const WifiText::SavedNetwork& n : WifiText::parseNetworkList(list))
        names << n.ssid;
    QCOMPARE(names, saved);
}

void TestWifiText::rssiAndPollState_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rssi");

    QTest::newRow("signal poll") << "RSSI=-58\nLINKSPEED=72\nNOISE=9999\nFREQUENCY=2437\n" << -58;
    QTest::newRow("first line trimmed") << "  RSSI=-71 \n" << -71;
    // 0 stands for no reading; the real levels here are negative, so the two cannot be confused.
    QTest::newRow("not associated") << "FAIL\n" << 0;
    // Only the first line is looked at, so a value further down gives 0 as well.
    QTest::newRow("RSSI not on the first line") << "LINKSPEED=72\nRSSI=-40\n" << 0;
    QTest::newRow("no output") << "" << 0;
}

void TestWifiText::rssiAndPollState()
{
    QFETCH(QString, text);
    QFETCH(int, rssi);
    QCOMPARE(WifiText::parseRssi(text), rssi);
}

void TestWifiText::ssidValue_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "Clinic WiFi" << "\"Clinic WiFi\"";
    // Between quotes these characters have no special meaning, so no hex is needed.
    QTest::newRow("shell characters stay text") << "$(reboot); `id` 'x'" << "\"$(reboot); `id` 'x'\"";
    QTest::newRow("non-ASCII stays quoted") << QString::fromUtf8("Caf\xc3\xa9") << QString::fromUtf8("\"Caf\xc3\xa9\"");
    QTest::newRow("quote: hex") << "a\"b" << "612262";
    // A raw line break would end the value and start a new line in the configuration, here one
    // that opens a network block. As hex digits it stays inside the name.
    QTest::newRow("new line: hex") << "x\nnetwork={" << "780a6e6574776f726b3d7b";
    QTest::newRow("tab: hex") << "a\tb" << "610962";
}

void TestWifiText::ssidValue()
{
    QFETCH(QString, ssid);
    QFETCH(QString, value);
    QCOMPARE(WifiText::ssidValue(ssid), value);
}

void TestWifiText::passphrase_data()
{
    QTest::addColumn<QString>("psk");
    QTest::addColumn<bool>("accepted");

    // This row and the next three mark the limits on both sides: 8 to 63 characters are accepted.
    QTest::newRow("7 characters") << "abcdefg" << false;
    QTest::newRow("8 characters") << "abcdefgh" << true;
    QTest::newRow("63 characters") << QString(63, 'x') << true;
    QTest::newRow("64 characters") << QString(64, 'x') << false;
    // A quote is accepted in a passphrase, unlike in a name, where it leads to hex.
    QTest::newRow("blank, quote and symbols") << "a b\"c;$(d)" << true;
    // The length is within the limits; the line break alone is the reason to refuse.
    QTest::newRow("new line") << "abcdefgh\npriority=99" << false;
    QTest::newRow("non-ASCII") << QString::fromUtf8("p\xc3\xa4ssword1") << false;
    // Nine characters, so the length is fine. DEL lies just above the last printable ASCII
    // character.
    QTest::newRow("DEL") << QString("abcdefgh") + QChar(0x7f) << false;
}

void TestWifiText::passphrase()
{
    QFETCH(QString, psk);
    QFETCH(bool, accepted);
    QCOMPARE(WifiText::passphraseAcceptable(psk), accepted);
}

void TestWifiText::sntpRequestReadIndependently()
{
    // The top bit is set, so treating the value as a signed number would show up in the result.
    const quint32 seconds = 0xE3A1B2C4U;
    const QByteArray req = Sntp::request(seconds);
    int exitCode = -1;
    // The packet is taken apart with Python's struct, so a mistake in the field layout cannot
    // cancel itself out by being made in both writing and reading.
    const QByteArray out = runPython(QStringLiteral(
        "import struct,sys\n"
        "d=sys.stdin.buffer.read()\n"
        "li,vn,mode=d[0]>>6,(d[0]>>3)&7,d[0]&7\n"
        "s,poll,prec,delay,disp=struct.unpack('>BbbII',d[1:12])\n"
        "tx,frac=struct.unpack('>II',d[40:48])\n"
        "print(len(d),li,vn,mode,s,poll,prec,hex(delay),hex(disp),d[12:40]==bytes(28),hex(tx),frac)\n"),
        {}, req, &exitCode);
    QCOMPARE(exitCode, 0);
    // In the order printed: 48 bytes, leap 0, version 3, client mode 3, stratum 0, poll 4,
    // precision -6, delay and dispersion of 1 s each in 16.16 form, zeros up to byte 40, then the
    // transmit time.
    QCOMPARE(out.trimmed(), QByteArray("48 0 3 3 0 4 -6 0x10000 0x10000 True 0xe3a1b2c4 0"));

    // The fraction: the time down to 2^-6 s, noise in the 26 bits below.
    QCOMPARE(Sntp::transmitFraction(500, 0x0123abcdU), quint32(0x8123abcdU));
    // The noise is cut to its low 26 bits. In the line above, 500 ms is 32 of 64 steps, which
    // gives 0x80000000, and the noise fills the bits below it.
    QCOMPARE(Sntp::transmitFraction(0, 0xffffffffU), quint32(0x03ffffffU));
    // 999 x 64 / 1000 is 63.9 and is cut to 63, the largest number the top six bits can hold.
    QCOMPARE(Sntp::transmitFraction(999, 0) >> 26, quint32(63));
    QCOMPARE(Sntp::request(seconds, 0x8123abcdU).mid(40), QByteArray::fromHex("e3a1b2c48123abcd"));

    // NTP counts from 1900 and Unix from 1970; this is the distance in seconds. Added to
    // 2085978496 it gives exactly 2^32, which is why the next check wraps.
    QCOMPARE(Sntp::ntpSeconds(0), quint32(2208988800U));
    // After 2036-02-07 06:28:16 the NTP seconds wrap around.
    QCOMPARE(Sntp::ntpSeconds(2085978496LL + 5), quint32(5));
}

namespace {

// Builds a server's answer to req with the given header fields and transmit seconds. The buffer
// has at least 48 bytes even for a smaller size, so the header writes stay inside it, and the cut
// to size comes last.
QByteArray reply(const QByteArray& req, int leap, int version, int mode, int stratum, quint32 tx, int size = 48)
{
    QByteArray r(qMax(size, 48), '\0');
    // Leap takes the top two bits, version the next three and mode the last three: 0, 3 and 4 give
    // 24 + 4 = 28.
    r[0] = char((leap << 6) | (version << 3) | mode);
    r[1] = char(stratum);
    // Copies the request's transmit time into the originate field, as a server does. This is how
    // an answer is matched to its request.
    r.replace(24, 8, req.mid(40, 8));
    qToBigEndian<quint32>(tx, r.data() + 40);
    if (size > 48) {
        for (int i = 48; i < size; ++i)
            r[i] = char(0xA5);   // key id and digest after the header
    }
    return r.left(size);
}

} // namespace

void TestWifiText::sntpReply_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("unixTime");

    // sntpReply builds the same request again from the same seconds, so the originate time matches
    // in all rows but the last.
    const QByteArray req = Sntp::request(0xE3000000U);
    // 0xDD000000 is 3707764736; less 2208988800 that makes 1498775936.
    QTest::newRow("DD 00 00 00 is 2017-06-29 22:38:56") << reply(req, 0, 3, 4, 2, 0xDD000000U) << true
                                                        << qint64(1498775936);
    // The top bit is clear, so the time is taken as lying after the wrap: 256 s are added to
    // 2085978496 and not to 1900.
    QTest::newRow("after 2036: 00 00 01 00") << reply(req, 0, 4, 4, 1, 0x00000100U) << true
                                             << qint64(2085978496LL + 256);
    // 20 bytes follow the header. The time has to come from its fixed place and not from the end
    // of the datagram.
    QTest::newRow("with key and digest: bytes 40-43 count") << reply(req, 0, 3, 4, 2, 0xDD000000U, 68) << true
                                                            << qint64(1498775936);
    // Mode 5 is taken as well as the usual server mode 4, as long as the originate time matches.
    QTest::newRow("broadcast mode") << reply(req, 0, 3, 5, 2, 0xDD000000U) << true << qint64(1498775936);
    QTest::newRow("short: 47 bytes") << reply(req, 0, 3, 4, 2, 0xDD000000U).left(47) << false << qint64(0);
    QTest::newRow("empty") << QByteArray() << false << qint64(0);
    QTest::newRow("client mode") << reply(req, 0, 3, 3, 2, 0xDD000000U) << false << qint64(0);
    QTest::newRow("stratum 0 (kiss of death)") << reply(req, 0, 3, 4, 0, 0xDD000000U) << false << qint64(0);
    // Together with stratum 0 above, this marks the limits: a usable stratum lies between 1 and
    // 15.
    QTest::newRow("stratum 16") << reply(req, 0, 3, 4, 16, 0xDD000000U) << false << qint64(0);
    QTest::newRow("zero time") << reply(req, 0, 3, 4, 2, 0) << false << qint64(0);
    QTest::newRow("leap 3: not synchronised") << reply(req, 3, 3, 4, 2, 0xDD000000U) << false << qint64(0);
    QTest::newRow("version 0") << reply(req, 0, 0, 4, 2, 0xDD000000U) << false << qint64(0);
    QTest::newRow("version 5") << reply(req, 0, 5, 4, 2, 0xDD000000U) << false << qint64(0);
    // Answers a request sent one second later. The packet is well formed, and only the originate
    // time gives it away.
    QTest::newRow("originate is not our transmit time")
        << reply(Sntp::request(0xE3000001U), 0, 3, 4, 2, 0xDD000000U) << false << qint64(0);
}

void TestWifiText::sntpReply()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, accepted);
    QFETCH(qint64, unixTime);
    qint64 t = -1;
    // The time is compared only for accepted replies; for the others the table's 0 is just a
    // filler.
    QCOMPARE(Sntp::parseReply(datagram, Sntp::request(0xE3000000U), &t), accepted);
    if (accepted)
        QCOMPARE(t, unixTime);
}

void TestWifiText::sntpPickReply()
{
    const QByteArray req = Sntp::request(0xE3000000U);
    const QByteArray first = reply(req, 0, 3, 4, 2, 0xDD000000U);
    // 0x10 is 16 s after the first reply, so the result tells which of the two was picked.
    const QByteArray second = reply(req, 0, 3, 4, 2, 0xDD000010U);
    const Sntp::Window around2017{1498775936 - 100, 1498775936 + 100};
    qint64 t = 0;
    QVERIFY(Sntp::pickReply({first, second}, req, &t, around2017));
    // With several good replies the last one wins.
    QCOMPARE(t, qint64(1498775936 + 16));
    // An unusable datagram after a good one is passed over, and the good one still counts.
    QVERIFY(Sntp::pickReply({first, QByteArray("garbage")}, req, &t, around2017));
    QCOMPARE(t, qint64(1498775936));
    QVERIFY(!Sntp::pickReply({QByteArray("garbage"), QByteArray()}, req, &t, around2017));
    QVERIFY(!Sntp::pickReply({}, req, &t, around2017));
    // A later reply outside the window does not hide an earlier good one.
    const QByteArray lying = reply(req, 0, 3, 4, 2, 0x7fffffffU);
    // 0x7fffffff has its top bit clear and so falls after the wrap, far beyond this window. The
    // earlier reply is used instead.
    QVERIFY(Sntp::pickReply({first, lying}, req, &t, around2017));
    QCOMPARE(t, qint64(1498775936));

    // The window of the device: the release date to 20 years after it.
    const Sntp::Window w = Sntp::plausibleWindow();
    QVERIFY(w.from > 1700000000 && w.from <= QDateTime::currentSecsSinceEpoch());
    // 20 years of 365 days and 5 leap days are 7305 days of 86400 s.
    QCOMPARE(w.to - w.from, qint64(631152000));
    // Called without a window, so the default applies, and it refuses the very reply that passed
    // above with a window around its time.
    QVERIFY(!Sntp::pickReply({first}, req, &t));
}

QTEST_GUILESS_MAIN(TestWifiText)
#include "tst_wifitext.moc"
