// The hub's Wi-Fi operations against the stand-in wpa_cli and udhcpc.
#include "core/gdata.h"
#include "core/timing.h"
#include "mainwindow/wifirows.h"
#include "network/cmdutil.h"
#include "network/wifitext.h"
#include "tests/network/wifistandin.h"
#include "tests/support/testroot.h"

#include <QtTest>

#include <memory>

namespace {

// Shared by the scan rows, the status texts and the expected last BSSID, so a mismatch in a
// comparison comes from the hub and not from two differing literals.
const char* const kClinicBssid = "02:1a:11:f0:00:01";

QJsonArray array(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

// The commands addWIFI runs for a new network with id 0 up to its selection.
QStringList joinPrefix(const QString& ssidValue, const QString& secret)
{
    // `secret` is a whole command, not a passphrase: an open network sends key_mgmt NONE in the
    // place where a protected one sends psk. The list is read twice, before the network is added
    // and again before the priorities are set. With one network in the list a single priority line
    // follows, so the prefix fits just those rows that start without saved networks.
    return {QStringLiteral("list_network"), QStringLiteral("add_network"),
            QStringLiteral("set_network 0 ssid ") + ssidValue, secret, QStringLiteral("list_network"),
            QStringLiteral("set_network 0 priority 10"), QStringLiteral("enable_network all"),
            QStringLiteral("save_config")};
}

QStringList times(int n, const QString& command)
{
    // Each poll is an entry of its own: times(3, "status") gives three, so one poll too many or
    // too few makes the whole command list differ.
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << command;
    return out;
}

} // namespace

class TestWifiHub : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void getWIFIInfoPublishesOneSnapshot();
    void getWIFIInfoWithoutClientKeepsLists();
    void statusAndDhcp_data();
    void statusAndDhcp();
    void getRSSI_data();
    void getRSSI();
    void addWIFI_data();
    void addWIFI();
    void namesAndPassphrasesReachClientWhole_data();
    void namesAndPassphrasesReachClientWhole();
    void unacceptablePassphraseRunsNothing_data();
    void unacceptablePassphraseRunsNothing();
    void switchAndDeleteActOnLastOfSameName();
    void switchAndDeleteFailures();
    void namesJoinedByTheirBytes_data();
    void namesJoinedByTheirBytes();
    void lookAlikeNetworksApart_data();
    void lookAlikeNetworksApart();
    void standinsBehaveLikeTheClients_data();
    void standinsBehaveLikeTheClients();

private:
    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<WifiStandin> m_wifi;
};

void TestWifiHub::initTestCase()
{
    g_pCmdUtil = new CmdUtil(nullptr);
    g_pData = new GData(nullptr);
    // Short waits: no row waits out the device's 30 s DHCP limit or 1 s polls.
    Timing::dhcpMs = 800;
    // A join may poll 15 times, so at 10 ms the longest row waits about 150 ms between polls
    // instead of 15 s.
    Timing::joinPollMs = 10;
}

void TestWifiHub::init()
{
    m_root = std::make_unique<TestRoot>();
    m_wifi = std::make_unique<WifiStandin>(*m_root);
    // analyseWIFIStatus() compares this pair with the current association to decide on DHCP.
    // Values left from an earlier test would suppress a run that the next test counts.
    g_pData->m_strLastSSID.clear();
    g_pData->m_strLastBSSID.clear();
    g_pData->m_bWifiRefresh = false;
    g_pData->m_nRSSI = 0;
    // Starting from an empty snapshot, the lists a test finds later can come only from its own
    // calls.
    g_pData->setWifiLists(WifiLists());
}

void TestWifiHub::cleanup()
{
    m_wifi.reset();
    m_root.reset();
}

void TestWifiHub::getWIFIInfoPublishesOneSnapshot()
{
    const QString cafe = QString::fromUtf8("Caf\xc3\xa9");
    // Two access points are named Clinic. The expected lists hold the name once, with the -45
    // entry that comes first in this state, not the stronger open one at -30. The others follow by
    // level, -60 before -80, although Far is listed first here.
    m_wifi->setState(QJsonObject{
        {"scan", QJsonArray{WifiStandin::ap("02:1a:11:f0:00:05", -80, "[ESS]", "Far"),
                            WifiStandin::ap(kClinicBssid, -45, "[WPA2-PSK-CCMP][ESS]", "Clinic", "screening42"),
                            WifiStandin::ap("02:1a:11:f0:00:07", -60, "[WPA-PSK-TKIP][ESS]", cafe),
                            WifiStandin::ap("02:1a:11:f0:00:08", -30, "[ESS]", "Clinic")}},
        {"networks", QJsonArray{WifiStandin::net(0, "Clinic", "screening42"), WifiStandin::net(1, cafe, "x1234567")}},
        {"join", QJsonObject{{"id", 0}, {"seq", array({"COMPLETED"})}, {"pos", 0}}},
    });

    // One gathering takes four client calls, and its return value joins the replies of the last
    // three with commas. Splitting it into exactly three parts works because no name or flag in
    // this state contains a comma.
    const QString info = g_pData->getWIFIInfo();
    QCOMPARE(m_wifi->commands(), QStringList({"scan", "scan_result", "status", "list_network"}));
    const QStringList parts = info.split(QLatin1Char(','));
    QCOMPARE(parts.size(), 3);
    QVERIFY(parts.at(0).startsWith("bssid / frequency / signal level / flags / ssid\n"));
    // The returned text is the client's raw table, so the accented letter still stands there as an
    // escape. The lists checked below hold the decoded name.
    QVERIFY(parts.at(0).contains("Caf\\xc3\\xa9"));
    QVERIFY(parts.at(1).contains("wpa_state=COMPLETED\n"));
    QVERIFY(parts.at(2).startsWith("network id / ssid / bssid / flags\n"));

    const WifiLists l = g_pData->wifiLists();
    // The three scan lists are parallel: index 0 belongs to Clinic in each of them. Sorting or
    // dropping duplicates in one list alone would give a network another one's level or flags.
    QCOMPARE(l.m_strListWifiSSID, QStringList({"Clinic", cafe, "Far"}));
    QCOMPARE(l.m_strListWifiLevel, QStringList({"-45", "-60", "-80"}));
    QCOMPARE(l.m_strListWifiFlags, QStringList({"[WPA2-PSK-CCMP][ESS]", "[WPA-PSK-TKIP][ESS]", "[ESS]"}));
    QCOMPARE(l.m_strListSavedSSID, QStringList({"Clinic", cafe}));
    QCOMPARE(l.m_strConnectedSSID, QString("Clinic"));
    // The state is COMPLETED and init() cleared the remembered access point, so the gathering
    // itself starts udhcpc, and the BSSID is remembered after the lease.
    QCOMPARE(m_wifi->dhcpCalls(), QList<QStringList>({{"-i", "wlan0", "-q"}}));
    QCOMPARE(g_pData->m_strLastBSSID, QString(kClinicBssid));

    // Same association on the next gathering: no second DHCP run.
    g_pData->getWIFIInfo();
    // The recorded calls add up over the test, so a size that stays at 1 shows that the second
    // gathering started nothing.
    QCOMPARE(m_wifi->dhcpCalls().size(), 1);
}

// A gathering publishes everything or nothing: whichever of the three reads fails, the result is
// an empty string and the snapshot from before stays.
void TestWifiHub::getWIFIInfoWithoutClientKeepsLists()
{
    WifiLists before;
    before.m_strListWifiSSID = QStringList{"Kept"};
    before.m_strListWifiLevel = QStringList{"-50"};
    before.m_strListWifiFlags = QStringList{"[ESS]"};
    before.m_strListSavedSSID = QStringList{"Kept"};
    before.m_strConnectedSSID = QStringLiteral("Kept");
    // With empty lists a cleared snapshot would look just like a kept one, so each list gets an
    // entry.
    g_pData->setWifiLists(before);

    for (const QString& failing : {QStringLiteral("scan_result"), QStringLiteral("status"),
                                   QStringLiteral("list_network")}) {
        // One command fails in each pass. The last pass is the hardest case: the scan table and
        // the status have been read by the time list_network fails, and still nothing of them may
        // be published.
        m_wifi->setState(QJsonObject{{"faults", QJsonArray{QJsonObject{{"args", array({failing})},
                                                                       {"unreachable", true}}}}});
        QCOMPARE(g_pData->getWIFIInfo(), QString());
        const WifiLists after = g_pData->wifiLists();
        QCOMPARE(after.m_strListWifiSSID, before.m_strListWifiSSID);
        QCOMPARE(after.m_strListSavedSSID, before.m_strListSavedSSID);
        QCOMPARE(after.m_strConnectedSSID, before.m_strConnectedSSID);
    }
    // No pass sets up an association, so none has a reason to ask for a lease.
    QVERIFY(m_wifi->dhcpCalls().isEmpty());
}

// Running udhcpc and remembering the access point are separate outcomes and have separate columns:
// with "nolease" the run is counted, yet the old BSSID stays.
void TestWifiHub::statusAndDhcp_data()
{
    QTest::addColumn<QString>("lastBssid");
    QTest::addColumn<QString>("lastSsid");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("dhcpResult");
    QTest::addColumn<int>("dhcpRuns");
    QTest::addColumn<QString>("connected");
    QTest::addColumn<QString>("newLastBssid");

    // The text shows an IP address even in the rows that expect DHCP, so an address that is
    // already there does not count as a reason to skip the run.
    const QString clinic = QStringLiteral("bssid=02:1a:11:f0:00:01\nfreq=2437\nssid=Clinic\nid=0\n"
                                          "wpa_state=COMPLETED\nip_address=192.168.1.23\n");
    QTest::newRow("first association: DHCP") << "" << "" << clinic << "lease" << 1 << "Clinic" << kClinicBssid;
    QTest::newRow("same access point: no DHCP")
        << kClinicBssid << "Clinic" << clinic << "lease" << 0 << "Clinic" << kClinicBssid;
    QTest::newRow("roaming to another access point: DHCP")
        << "02:1a:11:f0:00:09" << "Clinic" << clinic << "lease" << 1 << "Clinic" << kClinicBssid;
    // The BSSID alone does not identify an association. The addresses are equal here, but the last
    // name is Ward and the new one Clinic, so a lease is needed.
    QTest::newRow("other network, same access point address: DHCP")
        << kClinicBssid << "Ward" << clinic << "lease" << 1 << "Clinic" << kClinicBssid;
    QTest::newRow("no lease: not remembered")
        << "02:1a:11:f0:00:09" << "Clinic" << clinic << "nolease" << 1 << "Clinic" << "02:1a:11:f0:00:09";
    // This udhcpc does not end by itself and has to be stopped by the hub's time limit. The
    // connected name is reported all the same, since the association does not depend on the lease.
    QTest::newRow("DHCP server silent: udhcpc stopped, not remembered")
        << "" << "" << clinic << "hang" << 1 << "Clinic" << "";
    // The status has both a BSSID and a name, but while the state is ASSOCIATING neither may be
    // taken over.
    QTest::newRow("not completed: nothing kept, last kept")
        << "02:1a:11:f0:00:09" << "Ward" << "bssid=02:1a:11:f0:00:01\nssid=Clinic\nwpa_state=ASSOCIATING\n"
        << "lease" << 0 << "" << "02:1a:11:f0:00:09";
    // The network's name is itself the text "wpa_state=COMPLETED", so a search through the whole
    // status would find it. What counts is the line that begins with wpa_state=, and that one says
    // SCANNING.
    QTest::newRow("a name cannot fake the completed state")
        << "" << "" << "ssid=wpa_state=COMPLETED\nwpa_state=SCANNING\n" << "lease" << 0 << "" << "";
}

void TestWifiHub::statusAndDhcp()
{
    QFETCH(QString, lastBssid);
    QFETCH(QString, lastSsid);
    QFETCH(QString, status);
    QFETCH(QString, dhcpResult);
    QFETCH(int, dhcpRuns);
    QFETCH(QString, connected);
    QFETCH(QString, newLastBssid);

    m_wifi->setDhcp(QJsonObject{{"default", dhcpResult}});
    g_pData->m_strLastBSSID = lastBssid;
    g_pData->m_strLastSSID = lastSsid;
    WifiLists lists;
    lists.m_strConnectedSSID = QStringLiteral("stale");
    QElapsedTimer timer;
    timer.start();
    g_pData->analyseWIFIStatus(status, lists);
    QVERIFY2(timer.elapsed() < CmdUtil::timeoutFor(QStringLiteral("udhcpc")) + 30000, "udhcpc is waited for boundedly");
    QCOMPARE(lists.m_strConnectedSSID, connected);
    QCOMPARE(m_wifi->dhcpCalls().size(), dhcpRuns);
    QCOMPARE(g_pData->m_strLastBSSID, newLastBssid);
    if (dhcpRuns == 1 && dhcpResult == QLatin1String("lease")) {
        QCOMPARE(g_pData->m_strLastSSID, QString("Clinic"));
        QCOMPARE(m_root->read("/standin/udhcpc.lease"), QByteArray("interface=wlan0\nip=192.168.1.23\n"));
    }
    if (dhcpResult == QLatin1String("nolease")) {
        // The next gathering tries again.
        g_pData->analyseWIFIStatus(status, lists);
        QCOMPARE(m_wifi->dhcpCalls().size(), 2);
    }
}

void TestWifiHub::getRSSI_data()
{
    QTest::addColumn<QJsonObject>("state");
    QTest::addColumn<int>("rssi");

    // The level is reached through all three parts: join points at network 0, network 0 is named
    // Clinic, and the access point of that name is at -58.
    const QJsonObject associated{
        {"scan", QJsonArray{WifiStandin::ap(kClinicBssid, -58, "[ESS]", "Clinic")}},
        {"networks", QJsonArray{WifiStandin::net(0, "Clinic")}},
        {"join", QJsonObject{{"id", 0}, {"seq", array({"COMPLETED"})}, {"pos", 0}}}};
    QTest::newRow("associated") << associated << -58;
    QTest::newRow("not associated") << QJsonObject{} << 0;
    QTest::newRow("client unreachable")
        << QJsonObject{{"faults", QJsonArray{QJsonObject{{"args", array({"signal_poll"})}, {"unreachable", true}}}}}
        << 0;
    // The reply does contain a level, -40, but on its second line. The expected 0 fixes the rule
    // that RSSI has to open the reply.
    QTest::newRow("RSSI not first")
        << QJsonObject{{"faults", QJsonArray{QJsonObject{{"args", array({"signal_poll"})},
                                                         {"reply", "LINKSPEED=72\nRSSI=-40\n"}}}}}
        << 0;
}

void TestWifiHub::getRSSI()
{
    QFETCH(QJsonObject, state);
    QFETCH(int, rssi);
    m_wifi->setState(state);
    // -99 is neither 0 nor a level of any row, so a getRSSI() that left the old value standing
    // after a failure would be noticed.
    g_pData->m_nRSSI = -99;
    g_pData->getRSSI();
    QCOMPARE(g_pData->m_nRSSI.load(), rssi);
    QCOMPARE(m_wifi->commands(), QStringList({"signal_poll"}));
}

// `refresh` is true in just the two rows where the join failed after polling had begun. Refusals
// before that point leave it false, though they return false as well.
void TestWifiHub::addWIFI_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("psk");
    QTest::addColumn<QJsonObject>("state");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("savedAfter");
    QTest::addColumn<bool>("refresh");

    const QJsonArray scan{WifiStandin::ap(kClinicBssid, -45, "[WPA2-PSK-CCMP][ESS]", "Clinic", "screening42"),
                          WifiStandin::ap("02:1a:11:f0:00:02", -67, "[ESS]", "Guest")};
    // Scripts the state that each successive status call reports. A list that is too short stays
    // on its last entry, which is how a single "SCANNING" serves 15 polls.
    auto withSeq = [&](const QStringList& seq) {
        return QJsonObject{{"scan", scan}, {"join_seq", array(seq)}};
    };
    // The fault applies to the first matching call only, so the clean-up after it, which may use
    // the same command again, is answered normally.
    auto withFault = [&](const QStringList& args, const QString& reply) {
        return QJsonObject{{"scan", scan},
                           {"faults", QJsonArray{QJsonObject{{"args", array(args)}, {"reply", reply}, {"times", 1}}}}};
    };
    const QString psk = QStringLiteral("screening42");
    const QStringList prefix = joinPrefix("\"Clinic\"", "set_network 0 psk \"screening42\"");

    // One state for each poll: the third status says COMPLETED and ends the polling. The last
    // save_config comes on top of the one that closes the prefix.
    QTest::newRow("completed on poll 3")
        << "Clinic" << psk << withSeq({"SCANNING", "ASSOCIATING", "COMPLETED"}) << true
        << prefix + times(3, "status") + QStringList{"save_config"} << true << false;
    QTest::newRow("open network, joined from the scan table")
        << "Guest" << "" << QJsonObject{{"scan", scan}} << true
        << joinPrefix("\"Guest\"", "set_network 0 key_mgmt NONE") + times(3, "status") + QStringList{"save_config"}
        << true << false;
    // A failed handshake ends the polling at once, after 2 polls instead of 15. The prefix has
    // already saved the network, so the removal needs a save of its own, or the file would bring
    // the network back.
    QTest::newRow("handshake failure on poll 2")
        << "Clinic" << psk << withSeq({"SCANNING", "4WAY_HANDSHAKE"}) << false
        << prefix + times(2, "status") + QStringList{"remove_network 0", "save_config"} << false << true;
    QTest::newRow("wrong passphrase, refused by the client's verdict")
        << "Clinic" << "wrong-pass" << QJsonObject{{"scan", scan}} << false
        << joinPrefix("\"Clinic\"", "set_network 0 psk \"wrong-pass\"") + times(4, "status")
               + QStringList{"remove_network 0", "save_config"}
        << false << true;
    // Running out of polls is not a failure: the network is kept and saved although no poll said
    // COMPLETED.
    QTest::newRow("15 inconclusive polls count as joined")
        << "Clinic" << psk << withSeq({"SCANNING"}) << true
        << prefix + times(15, "status") + QStringList{"save_config"} << true << false;
    // The asterisk takes the place of the network id. The refusal comes before any priority is
    // set, so the half-made network is removed at once and no status is asked for.
    QTest::newRow("passphrase refused by the client: network removed again")
        << "Clinic" << psk << withFault({"set_network", "*", "psk"}, "FAIL\n") << false
        << QStringList{"list_network", "add_network", "set_network 0 ssid \"Clinic\"",
                       "set_network 0 psk \"screening42\"", "remove_network 0", "save_config"}
        << false << false;
    // The fault hits the save that ends the prefix. The second save, after the removal, succeeds,
    // so no trace of the network is left in the file.
    QTest::newRow("selection refused: network removed again")
        << "Clinic" << psk << withFault({"save_config"}, "FAIL\n") << false
        << prefix + QStringList{"remove_network 0", "save_config"} << false << false;
    // With FAIL in place of a number there is no id to configure and none to remove, so nothing
    // may follow.
    QTest::newRow("add_network gives no id")
        << "Clinic" << psk << withFault({"add_network"}, "FAIL\n") << false
        << QStringList{"list_network", "add_network"} << false << false;
    // Finding the name ends the call, even with the same passphrase. `savedAfter` is false
    // although the network exists, because no save_config ran and the file was not written.
    QTest::newRow("already saved: nothing changed")
        << "Clinic" << psk << QJsonObject{{"scan", scan}, {"networks", QJsonArray{WifiStandin::net(0, "Clinic", psk)}}}
        << false << QStringList{"list_network"} << false << false;
}

void TestWifiHub::addWIFI()
{
    QFETCH(QString, ssid);
    QFETCH(QString, psk);
    QFETCH(QJsonObject, state);
    QFETCH(bool, result);
    QFETCH(QStringList, commands);
    QFETCH(bool, savedAfter);
    QFETCH(bool, refresh);

    m_wifi->setState(state);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(g_pData->addWIFI(ssid, psk), result);
    QCOMPARE(m_wifi->commands(), commands);
    QCOMPARE(g_pData->m_bWifiRefresh.load(), refresh);

    // The bound follows from the expected commands: 15 polls at 10 ms must take at least 150 ms.
    const int polls = commands.count(QStringLiteral("status"));
    QVERIFY2(timer.elapsed() >= polls * Timing::joinPollMs, "each poll comes a poll interval after the last command");

    // The client's saved file holds the network exactly when the join counted.
    const QString conf = m_wifi->savedConfig();
    // This is the file written by save_config, not the client's list in memory, so a network
    // removed without a save would still be found here.
    QCOMPARE(conf.contains(QStringLiteral("ssid=\"%1\"").arg(ssid)), savedAfter);
    if (savedAfter)
        QCOMPARE(conf.count(QStringLiteral("network={")), 1);
}

// `ssidArgument` is what has to follow "ssid": the name in double quotes where it can stand in
// them, or else its bytes as hex digits.
void TestWifiHub::namesAndPassphrasesReachClientWhole_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("psk");
    QTest::addColumn<QString>("ssidArgument");

    // A shell would run $(reboot) and split the text at the semicolon. Passed as one process
    // argument, all of it is plain characters.
    QTest::newRow("blanks, semicolon, command substitution")
        << "Ward 3; $(reboot)" << "pass word; $(reboot) 'x'" << "\"Ward 3; $(reboot)\"";
    // This passphrase contains double quotes and is still sent inside quotes, unescaped. Only
    // names change to hex because of a quote.
    QTest::newRow("back quotes and non-ASCII") << QString::fromUtf8("`reboot` Caf\xc3\xa9") << "a\"b\"c\"d\"e"
                                               << QString::fromUtf8("\"`reboot` Caf\xc3\xa9\"");
    // Two digits for each byte: 73 61 79 is "say", 20 the blank, and 22 each of the two quotes.
    QTest::newRow("quote in the name: hex") << "say \"hi\"" << "abcdefgh" << "7361792022686922";
    // Written in quotes, this name would close its own block in the saved file and open a second
    // one, which the test rules out by counting the blocks.
    QTest::newRow("new line in the name: hex")
        << "x\"\n}\nnetwork={\nssid=\"evil\"" << "abcdefgh"
        << QString::fromLatin1(QByteArray("x\"\n}\nnetwork={\nssid=\"evil\"").toHex());
}

void TestWifiHub::namesAndPassphrasesReachClientWhole()
{
    QFETCH(QString, ssid);
    QFETCH(QString, psk);
    QFETCH(QString, ssidArgument);

    // The scripted COMPLETED makes the first poll succeed, so the rows depend on how the text is
    // passed and not on the course of a join.
    m_wifi->setState(QJsonObject{{"scan", QJsonArray{WifiStandin::ap(kClinicBssid, -45, "[WPA2-PSK-CCMP][ESS]", ssid, psk)}},
                                 {"join_seq", array({"COMPLETED"})}});
    QVERIFY(g_pData->addWIFI(ssid, psk));

    const QList<QStringList> calls = m_wifi->calls();
    QVERIFY(calls.size() >= 4);
    // The first two calls are list_network and add_network, so the name is call 2 and the
    // passphrase call 3. Arguments are compared as separate elements: a name with blanks must
    // arrive as exactly one.
    QCOMPARE(calls.at(2), QStringList({"-i", "wlan0", "set_network", "0", "ssid", ssidArgument}));
    QCOMPARE(calls.at(3), QStringList({"-i", "wlan0", "set_network", "0", "psk", "\"" + psk + "\""}));
    QVERIFY2(m_root->recordedActions().isEmpty(), "no shell ran any part of the text");

    // The saved file has one network, and read back it is the same name.
    const QString conf = m_wifi->savedConfig();
    QCOMPARE(conf.count(QStringLiteral("network={")), 1);
    // One brace closes the network block and the rest must come from the passphrase. A name with a
    // brace adds none, since the only such name here is stored as hex.
    QCOMPARE(conf.count(QLatin1Char('}')), 1 + psk.count(QLatin1Char('}')));
    m_wifi->clearLogs();
    // The client now reads its saved file again, so the switch by name works only if the name
    // survived both writing and reading.
    QCOMPARE(g_pCmdUtil->wireless_reconfigure().trimmed(), QString("OK"));
    QVERIFY(g_pData->switchWIFI(ssid));
}

// A WPA passphrase has 8 to 63 characters, so the first two rows lie one below and one above the
// range.
void TestWifiHub::unacceptablePassphraseRunsNothing_data()
{
    QTest::addColumn<QString>("psk");
    QTest::newRow("7 characters") << "abcdefg";
    QTest::newRow("64 characters") << QString(64, 'k');
    // At 37 characters the length is acceptable, so it is the line breaks that must lead to the
    // refusal.
    QTest::newRow("new line starts a configuration line") << "abcdefgh\"\n\tpriority=99\n\tpsk=\"abcdefgh";
    // The literal is split after \x9f because the d that follows is a hex digit and would be read
    // as part of the escape. The text has 9 characters and 11 bytes, long enough by either count,
    // so its length is not what refuses it.
    QTest::newRow("non-ASCII") << QString::fromUtf8("gr\xc3\xbc\xc3\x9f" "dich1");
}

void TestWifiHub::unacceptablePassphraseRunsNothing()
{
    QFETCH(QString, psk);
    QVERIFY(!g_pData->addWIFI(QStringLiteral("Clinic"), psk));
    // The check comes before even the first list_network, so a refusal leaves no half-made network
    // to remove.
    QVERIFY(m_wifi->calls().isEmpty());
}

void TestWifiHub::switchAndDeleteActOnLastOfSameName()
{
    const QString cafe = QString::fromUtf8("Caf\xc3\xa9");
    m_wifi->setState(QJsonObject{{"networks", QJsonArray{WifiStandin::net(0, "Dup"), WifiStandin::net(1, cafe),
                                                         WifiStandin::net(2, "Dup")}}});
    QVERIFY(g_pData->switchWIFI(QStringLiteral("Dup")));
    // The first list finds the id for the name, the second gives the ids for the priorities: 10
    // for the chosen network, 1 for each other. Dup has ids 0 and 2, and the later one is taken.
    QCOMPARE(m_wifi->commands(), QStringList({"list_network", "list_network", "set_network 0 priority 1",
                                              "set_network 1 priority 1", "set_network 2 priority 10",
                                              "enable_network all", "save_config", "save_config"}));
    m_wifi->clearLogs();
    QVERIFY(g_pData->deleteWIFI(QStringLiteral("Dup")));
    // Removing network 2 does not renumber the others, so the next delete still finds its name
    // under id 1.
    QCOMPARE(m_wifi->commands(), QStringList({"list_network", "remove_network 2", "save_config"}));

    // A name listed in its escaped form is found by its decoded name.
    m_wifi->clearLogs();
    QVERIFY(g_pData->deleteWIFI(cafe));
    QCOMPARE(m_wifi->commands(), QStringList({"list_network", "remove_network 1", "save_config"}));
    const QString conf = m_wifi->savedConfig();
    // Both deletes together leave one network, the first Dup with id 0.
    QCOMPARE(conf.count(QStringLiteral("network={")), 1);
    QVERIFY(conf.contains(QStringLiteral("ssid=\"Dup\"")));
}

void TestWifiHub::switchAndDeleteFailures()
{
    // Not saved: only the lookup runs.
    m_wifi->setState(QJsonObject{{"networks", QJsonArray{WifiStandin::net(0, "Other")}}});
    QVERIFY(!g_pData->switchWIFI(QStringLiteral("Ward")));
    QVERIFY(!g_pData->deleteWIFI(QStringLiteral("Ward")));
    QCOMPARE(m_wifi->commands(), QStringList({"list_network", "list_network"}));

    // The client refuses the removal (fails once) or the save of the selection.
    m_wifi->clearLogs();
    // Each fault is used up by one call: the delete takes the one for remove_network and the
    // switch the one for save_config, so the two calls below must stay in this order.
    m_wifi->setState(QJsonObject{
        {"networks", QJsonArray{WifiStandin::net(0, "Ward")}},
        {"faults", QJsonArray{QJsonObject{{"args", array({"remove_network"})}, {"reply", "FAIL\n"}, {"times", 1}},
                              QJsonObject{{"args", array({"save_config"})}, {"reply", "FAIL\n"}, {"times", 1}}}}});
    QVERIFY(!g_pData->deleteWIFI(QStringLiteral("Ward")));
    QVERIFY(!g_pData->switchWIFI(QStringLiteral("Ward")));
    // A refused removal is not followed by a save, and a refused save ends the switch without its
    // second save_config. The first list belongs to the delete, the next two to the switch.
    QCOMPARE(m_wifi->commands(), QStringList({"list_network", "remove_network 0", "list_network", "list_network",
                                              "set_network 0 priority 10", "enable_network all", "save_config"}));
    // Both faults are used up: the next delete goes through.
    QVERIFY(g_pData->deleteWIFI(QStringLiteral("Ward")));
}

void TestWifiHub::namesJoinedByTheirBytes_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("argument");   // of "set_network 0 ssid"
    QTest::addColumn<QByteArray>("decoy");   // a network in range that shows the same, or ""

    QTest::newRow("GBK bytes") << QByteArray("\xd6\xd0\xce\xc4") << "\\xd6\\xd0\\xce\\xc4" << "d6d0cec4"
                               << QByteArray();
    QTest::newRow("byte ff") << QByteArray("\xff") << "\\xff" << "ff" << QByteArray();
    const QByteArray cut = QByteArray("\xe4\xb8\xad").repeated(10) + "\xe4\xb8";
    QTest::newRow("32 bytes cut inside a character")
        << cut << QString::fromUtf8(QByteArray("\xe4\xb8\xad").repeated(10)) + "\\xe4\\xb8"
        << QString::fromLatin1(cut.toHex()) << QByteArray();
    QTest::newRow("zero byte inside") << QByteArray("nul\0after", 9) << "nul\\x00after" << "6e756c006166746572"
                                      << QByteArray("nul");
    QTest::newRow("blanks at both ends") << QByteArray(" lead and trail ") << "\\x20lead and trail\\x20"
                                         << "\" lead and trail \"" << QByteArray("lead and trail");
}

void TestWifiHub::namesJoinedByTheirBytes()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);
    QFETCH(QString, argument);
    QFETCH(QByteArray, decoy);

    auto ap = [](const char* bssid, int level, const QByteArray& ssid, const QString& psk) {
        return QJsonObject{{"bssid", bssid}, {"freq", 2437}, {"level", level}, {"flags", "[WPA2-PSK-CCMP][ESS]"},
                           {"ssid_hex", QString::fromLatin1(ssid.toHex())}, {"psk", psk}};
    };
    QJsonArray scan{ap(kClinicBssid, -40, raw, "screening42")};
    if (!decoy.isEmpty())
        scan.append(ap("02:1a:11:f0:00:0d", -70, decoy, "decoy-secret"));
    m_wifi->setState(QJsonObject{{"scan", scan}});

    // Scan: the page shows the name; its bytes stand beside it. A network
    // whose name would read alike is a row of its own, shown otherwise.
    QVERIFY(!g_pData->getWIFIInfo().isEmpty());
    const WifiLists lists = g_pData->wifiLists();
    QCOMPARE(lists.m_strListWifiSSID.value(0), shown);
    QCOMPARE(lists.m_listWifiSSIDBytes.value(0), raw);
    QCOMPARE(lists.m_strListWifiSSID.size(), decoy.isEmpty() ? 1 : 2);
    if (!decoy.isEmpty())
        QCOMPARE(lists.m_strListWifiSSID.value(1), QString::fromUtf8(decoy));

    // Join by the name shown: the client gets exactly the bytes and joins.
    m_wifi->clearLogs();
    QVERIFY(g_pData->addWIFI(shown, QStringLiteral("screening42")));
    QCOMPARE(m_wifi->calls().value(2), QStringList({"-i", "wlan0", "set_network", "0", "ssid", argument}));
    // The client's own verdict: the network in range with that passphrase.
    QCOMPARE(m_wifi->commands().filter("status").size(), 4);
    QCOMPARE(WifiText::lastState(g_pCmdUtil->wireless_getstatus()), QString("COMPLETED"));
    const QJsonArray nets = m_wifi->state().value("networks").toArray();
    QCOMPARE(nets.size(), 1);
    QCOMPARE(QByteArray::fromHex(nets.at(0).toObject().value("ssid_hex").toString().toLatin1()), raw);

    // Read back from the saved file, the list holds the same bytes.
    QCOMPARE(g_pCmdUtil->wireless_reconfigure().trimmed(), QString("OK"));
    QString saved = g_pCmdUtil->wireless_listnetwork();
    WifiLists after = lists;
    g_pData->analyseWIFIAPList(saved, after);
    QCOMPARE(after.m_listSavedSSIDBytes, QList<QByteArray>{raw});
    QCOMPARE(after.m_strListSavedSSID, QStringList{shown});
    g_pData->setWifiLists(after);

    // Forgetting it finds it by its bytes too.
    QVERIFY(g_pData->deleteWIFI(shown));
    QVERIFY(m_wifi->state().value("networks").toArray().isEmpty());
}

namespace {

// Seven networks in range, three pairs whose names would read alike.
const QList<QByteArray> kLookAlikes{QByteArray(32, '\xff'),        QByteArray(32, '\xfe'),
                                    QByteArray("Clinic\0annex", 13), QByteArray("Clinic"),
                                    QByteArray("Caf\xc3"),          QByteArray("Caf\xe2\x82"),
                                    QByteArray("Ward")};

QString secretOf(int i)
{
    return QStringLiteral("secret-%1-x").arg(i);
}

QJsonObject lookAlikeScan()
{
    QJsonArray scan;
    for (int i = 0; i < kLookAlikes.size(); ++i)
        scan.append(QJsonObject{{"bssid", QStringLiteral("02:1a:11:f0:01:%1").arg(i, 2, 10, QLatin1Char('0'))},
                                {"freq", 2437}, {"level", -40 - i}, {"flags", "[WPA2-PSK-CCMP][ESS]"},
                                {"ssid_hex", QString::fromLatin1(kLookAlikes.at(i).toHex())}, {"psk", secretOf(i)}});
    return QJsonObject{{"scan", scan}};
}

// The row of the table for a network's bytes.
WifiRows::Row rowOf(const QByteArray& raw)
{
    for (const WifiRows::Row& r : WifiRows::rows(g_pData->wifiLists()))
        if (r.bytes == raw)
            return r;
    return WifiRows::Row();
}

QByteArray configuredBytes(const QJsonObject& state)
{
    const QJsonArray nets = state.value("networks").toArray();
    return nets.isEmpty() ? QByteArray("<none>")
                          : QByteArray::fromHex(nets.last().toObject().value("ssid_hex").toString().toLatin1());
}

} // namespace

void TestWifiHub::lookAlikeNetworksApart_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("32 x ff and 32 x fe") << 0 << 1;
    QTest::newRow("a zero byte and more, and the name before it") << 2 << 3;
    QTest::newRow("two different cut UTF-8 endings") << 4 << 5;
}

// A tap on a row acts on that row's network: joined with its own bytes, its
// saved mark its own, also after the next start.
void TestWifiHub::lookAlikeNetworksApart()
{
    QFETCH(int, first);
    QFETCH(int, second);
    m_wifi->setState(lookAlikeScan());
    QVERIFY(!g_pData->getWIFIInfo().isEmpty());
    const QList<WifiRows::Row> rows = WifiRows::rows(g_pData->wifiLists());
    QCOMPARE(rows.size(), kLookAlikes.size());
    QSet<QString> shown;
    for (const WifiRows::Row& r : rows)
        shown.insert(r.ssid);
    QCOMPARE(shown.size(), kLookAlikes.size());
    QVERIFY(rowOf(kLookAlikes.at(2)).ssid.contains(QStringLiteral("annex")));

    // The second of the pair: a secured row, not saved; its passphrase joins it.
    const WifiRows::Row row = rowOf(kLookAlikes.at(second));
    QVERIFY(row.secured && !row.saved);
    QVERIFY(g_pData->addWIFI(row.ssid, secretOf(second)));
    QCOMPARE(configuredBytes(m_wifi->state()), kLookAlikes.at(second));
    QCOMPARE(WifiText::lastState(g_pCmdUtil->wireless_getstatus()), QString("COMPLETED"));

    // The next start: the client reads its saved file, the page gathers anew.
    QCOMPARE(g_pCmdUtil->wireless_reconfigure().trimmed(), QString("OK"));
    for (int i = 0; i < 3; ++i)
        g_pCmdUtil->wireless_getstatus();  // the client joins it again
    g_pData->setWifiLists(WifiLists());
    QVERIFY(!g_pData->getWIFIInfo().isEmpty());
    QVERIFY(rowOf(kLookAlikes.at(second)).saved);
    QVERIFY(rowOf(kLookAlikes.at(second)).connected);
    const WifiRows::Row other = rowOf(kLookAlikes.at(first));
    QVERIFY(!other.saved && !other.connected);

    // A tap on the other asks for its passphrase and joins it, not the saved one.
    m_wifi->clearLogs();
    QVERIFY(g_pData->addWIFI(other.ssid, secretOf(first)));
    QCOMPARE(configuredBytes(m_wifi->state()), kLookAlikes.at(first));
    QCOMPARE(m_wifi->state().value("networks").toArray().size(), 2);
    QVERIFY(!m_wifi->commands().contains("remove_network 0"));

    // Switching and forgetting act on the row tapped.
    QCOMPARE(g_pCmdUtil->wireless_reconfigure().trimmed(), QString("OK"));
    QVERIFY(!g_pData->getWIFIInfo().isEmpty());
    m_wifi->clearLogs();
    QVERIFY(g_pData->switchWIFI(rowOf(kLookAlikes.at(second)).ssid));
    QVERIFY(m_wifi->commands().contains("set_network 0 priority 10"));
    m_wifi->clearLogs();
    QVERIFY(g_pData->deleteWIFI(rowOf(kLookAlikes.at(first)).ssid));
    QCOMPARE(m_wifi->commands(), QStringList({"list_network", "remove_network 1", "save_config"}));
    QCOMPARE(configuredBytes(m_wifi->state()), kLookAlikes.at(second));
}

void TestWifiHub::standinsBehaveLikeTheClients_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("output");  // "<running>": still running a second later

    const QStringList set{"-i", "wlan0", "set_network", "0"};
    QTest::newRow("passphrase with a line break") << "wpa_cli" << set + QStringList{"psk", "\"abcdefgh\n\tpriority=9\""}
                                                   << QByteArray("FAIL\n");
    QTest::newRow("passphrase with a carriage return") << "wpa_cli" << set + QStringList{"psk", "\"abcd\refgh\""}
                                                        << QByteArray("FAIL\n");
    QTest::newRow("quoted name with a line break") << "wpa_cli" << set + QStringList{"ssid", "\"a\nnetwork={\""}
                                                    << QByteArray("FAIL\n");
    // 610a62 is the letter a, a line break and the letter b. The hex form may carry bytes that the
    // quoted form may not, which is why the hub uses it for such names.
    QTest::newRow("hex name with a line break") << "wpa_cli" << set + QStringList{"ssid", "610a62"}
                                                 << QByteArray("OK\n");
    // One byte more than the 32 a network name can have.
    QTest::newRow("name of 33 bytes") << "wpa_cli" << set + QStringList{"ssid", "\"" + QString(33, 'n') + "\""}
                                      << QByteArray("FAIL\n");
    // Without quotes, 64 hex digits are the key itself and not a passphrase, so the limit of 63
    // characters does not apply.
    QTest::newRow("passphrase as 64 hex digits") << "wpa_cli" << set + QStringList{"psk", QString(64, 'a')}
                                                 << QByteArray("OK\n");
    QTest::newRow("udhcpc -q ends with its lease") << "udhcpc" << QStringList{"-i", "wlan0", "-q"} << QByteArray();
    QTest::newRow("udhcpc without -q stays on") << "udhcpc" << QStringList{"-i", "wlan0"} << QByteArray("<running>");
}

void TestWifiHub::standinsBehaveLikeTheClients()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, output);
    // set_network needs an existing network, so the state starts with an unnamed one under the id
    // 0 used in the arguments.
    m_wifi->setState(QJsonObject{{"networks", QJsonArray{QJsonObject{{"id", 0}, {"disabled", true}}}}});
    QProcess p;
    p.start(m_root->path("/standin/bin/") + program, arguments);
    QVERIFY(p.waitForStarted(5000));
    // Here the timeout is the expected result, and the lease must be on disk while the process
    // still runs. The early return skips the exit code, which means nothing after a kill.
    if (output == "<running>") {
        QVERIFY(!p.waitForFinished(1000));
        QCOMPARE(m_root->read("/standin/udhcpc.lease"), QByteArray("interface=wlan0\nip=192.168.1.23\n"));
        p.kill();
        p.waitForFinished(5000);
        return;
    }
    QVERIFY(p.waitForFinished(10000));
    // A refusal exits with 0 too, so a caller can tell FAIL from OK by the output alone.
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), output);
    QVERIFY2(!m_wifi->savedConfig().contains("priority=9"), "nothing injected");
}

// Runs without a display. The moc output is included below because the Q_OBJECT class is defined
// in a .cpp file and has no header to be processed.
QTEST_GUILESS_MAIN(TestWifiHub)
#include "tst_wifihub.moc"
