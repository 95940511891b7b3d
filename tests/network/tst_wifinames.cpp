// The network-name text functions and the reading of wpa_cli's outputs into
// the Wi-Fi lists, built without the rest of the library.
#include "core/wifilists.h"
#include "network/nametext.h"
#include "network/wpaoutput.h"

#include <QtTest>

// Runs the digit functions and the wpa_cli readers on fixed texts and compares the results field
// by field. A slot whose name ends in _data fills the table, and QtTest then calls the slot of the
// same name once per row. The list tests hand a WifiLists to WpaOutput, which writes into it, so
// each call builds its own object and no row sees what another one left.
class TestWifiNames : public QObject
{
    Q_OBJECT
private slots:
    void hexDigits_data();
    void hexDigits();
    void statusIntoLists_data();
    void statusIntoLists();
    void eachOutputReplacesItsOwnPart();
};

void TestWifiNames::hexDigits_data()
{
    QTest::addColumn<char>("digit");
    QTest::addColumn<int>("value");
    QTest::addColumn<char>("written");
    QTest::newRow("zero") << '0' << 0 << '0';
    QTest::newRow("nine") << '9' << 9 << '9';
    // Reading takes both cases but writing gives capitals: 'b' reads as 11, and 11 is written 'B'.
    // Hence the separate column.
    QTest::newRow("lower case read") << 'b' << 11 << 'B';
    QTest::newRow("upper case") << 'F' << 15 << 'F';
    QTest::newRow("past f") << 'g' << -1 << char(-1);
    QTest::newRow("blank") << ' ' << -1 << char(-1);
    // Where char is signed, 0xc3 is a negative number, so this row also covers input below '0'.
    QTest::newRow("high byte") << char(0xc3) << -1 << char(-1);
}

void TestWifiNames::hexDigits()
{
    QFETCH(char, digit);
    QFETCH(int, value);
    QFETCH(char, written);
    QCOMPARE(NameText::hex2dec(digit), value);
    QCOMPARE(NameText::dec2hex(short(value)), written);
}

void TestWifiNames::statusIntoLists_data()
{
    QTest::addColumn<QString>("status");
    // This and the next column are what the caller remembers of its last association; empty means
    // none yet.
    QTest::addColumn<QString>("lastBssid");
    QTest::addColumn<QString>("lastSsid");
    QTest::addColumn<QString>("connected");
    QTest::addColumn<QByteArray>("connectedBytes");
    QTest::addColumn<bool>("lease");
    const QString clinic = QStringLiteral("bssid=02:1a:11:f0:00:01\nssid=Clinic\nwpa_state=COMPLETED\n");
    QTest::newRow("first association") << clinic << "" << "" << "Clinic" << QByteArray("Clinic") << true;
    QTest::newRow("same association") << clinic << "02:1a:11:f0:00:01" << "Clinic" << "Clinic"
                                      << QByteArray("Clinic") << false;
    // The name is the same but the access point differs, and that alone asks for a new lease.
    QTest::newRow("another access point") << clinic << "02:1a:11:f0:00:02" << "Clinic" << "Clinic"
                                          << QByteArray("Clinic") << true;
    QTest::newRow("name bytes not UTF-8")
        << "bssid=02:1a:11:f0:00:01\nssid=a\\xff\nwpa_state=COMPLETED\n" << "" << "" << "a\\xff"
        << QByteArray("a\xff") << true;
    // The text does carry a name, but the state is not COMPLETED, so both name fields end up empty
    // and no lease is due.
    QTest::newRow("not associated clears the name")
        << "bssid=02:1a:11:f0:00:01\nssid=Clinic\nwpa_state=SCANNING\n" << "" << "" << "" << QByteArray() << false;
    QTest::newRow("no client") << "" << "" << "" << "" << QByteArray() << false;
}

void TestWifiNames::statusIntoLists()
{
    QFETCH(QString, status);
    QFETCH(QString, lastBssid);
    QFETCH(QString, lastSsid);
    QFETCH(QString, connected);
    QFETCH(QByteArray, connectedBytes);
    QFETCH(bool, lease);
    WifiLists lists;
    // Set beforehand, so that an empty result proves the reader cleared the fields and did not
    // just leave them untouched.
    lists.m_strConnectedSSID = QStringLiteral("Earlier");
    lists.m_baConnectedSSID = "Earlier";
    const WifiText::Status s = WpaOutput::readStatus(status, lists);
    QCOMPARE(lists.m_strConnectedSSID, connected);
    QCOMPARE(lists.m_baConnectedSSID, connectedBytes);
    QCOMPARE(WpaOutput::needsLease(s, lastBssid, lastSsid), lease);
}

void TestWifiNames::eachOutputReplacesItsOwnPart()
{
    WifiLists lists;
    lists.m_strListWifiSSID = QStringList{"Gone"};
    lists.m_strListSavedSSID = QStringList{"Kept"};
    lists.m_listSavedSSIDBytes = QList<QByteArray>{"Kept"};
    // The weaker network comes first in the text; the lists below must come out strongest first,
    // -45 before -80.
    WpaOutput::readScanResults(QStringLiteral("bssid / frequency / signal level / flags / ssid\n"
                                              "02:1a:11:f0:00:05\t2437\t-80\t[ESS]\tFar\n"
                                              "02:1a:11:f0:00:01\t2437\t-45\t[WPA2-PSK-CCMP][ESS]\tClinic\n"),
                               lists);
    QCOMPARE(lists.m_strListWifiSSID, QStringList({"Clinic", "Far"}));
    // The scan lists belong together by index: entry 0 is Clinic in all of them, so sorting must
    // move them as one.
    QCOMPARE(lists.m_strListWifiLevel, QStringList({"-45", "-80"}));
    QCOMPARE(lists.m_strListWifiFlags, QStringList({"[WPA2-PSK-CCMP][ESS]", "[ESS]"}));
    QCOMPARE(lists.m_listWifiSSIDBytes, QList<QByteArray>({"Clinic", "Far"}));
    QCOMPARE(lists.m_strListSavedSSID, QStringList{"Kept"});

    // The row ends in a tab, so its flags field is empty but present; the row still counts.
    WpaOutput::readNetworkList(QStringLiteral("network id / ssid / bssid / flags\n0\tHome\tany\t\n"), lists);
    QCOMPARE(lists.m_strListSavedSSID, QStringList{"Home"});
    QCOMPARE(lists.m_listSavedSSIDBytes, QList<QByteArray>{"Home"});
    QCOMPARE(lists.m_strListWifiSSID, QStringList({"Clinic", "Far"}));
}

QTEST_GUILESS_MAIN(TestWifiNames)
#include "tst_wifinames.moc"
