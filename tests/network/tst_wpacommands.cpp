// The wpa_cli and udhcpc command lines each runner sends, recorded by a
// stand-in that writes down its name and arguments.
#include "network/cmdutil.h"
#include "network/wifiservice/wirelessutil.h"
#include "tests/support/testroot.h"

#include <QFile>
#include <QtTest>

#include <functional>

namespace {

using HubCall = std::function<void(CmdUtil&)>;
using ServiceCall = std::function<void(wirelessutil&)>;

// Each call appends one line: the program's name and its arguments, each
// NUL-terminated.
const QByteArray kRecorder = "#!/bin/sh\n"
                             "out=\"$PELORIN_ROOT/calls.bin\"\n"
                             "printf '%s\\0' \"$(basename \"$0\")\" \"$@\" >> \"$out\"\n"
                             "printf '\\n' >> \"$out\"\n"
                             "echo OK\n";

void installRecorder(TestRoot& root, const QString& name)
{
    const QString p = root.write("/standin/bin/" + name, kRecorder);
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Every recorded call, its words joined by blanks.
QStringList recordedCalls(const TestRoot& root)
{
    QStringList out;
    for (const QByteArray& line : root.read("/calls.bin").split('\n')) {
        if (line.isEmpty())
            continue;
        QList<QByteArray> words = line.split('\0');
        if (!words.isEmpty() && words.last().isEmpty())
            words.removeLast();
        QStringList call;
        for (const QByteArray& w : words)
            call << QString::fromUtf8(w);
        out << call.join(QLatin1Char(' '));
    }
    return out;
}

// Every call a run makes with the recording wpa_cli and udhcpc.
QStringList callsOf(const std::function<void()>& run)
{
    TestRoot root;
    installRecorder(root, "wpa_cli");
    installRecorder(root, "udhcpc");
    run();
    return recordedCalls(root);
}

} // namespace

Q_DECLARE_METATYPE(HubCall)
Q_DECLARE_METATYPE(ServiceCall)

class TestWpaCommands : public QObject
{
    Q_OBJECT
private slots:
    void hubRunner_data();
    void hubRunner();
    void serviceRunner_data();
    void serviceRunner();
};

void TestWpaCommands::hubRunner_data()
{
    QTest::addColumn<HubCall>("call");
    QTest::addColumn<QStringList>("expected");
    const QString w = QStringLiteral("wpa_cli -i wlan0 ");
    QTest::newRow("scan") << HubCall([](CmdUtil& c) { c.wireless_scan(); }) << QStringList{w + "scan"};
    QTest::newRow("scan results") << HubCall([](CmdUtil& c) { c.wireless_scanresult(); })
                                  << QStringList{w + "scan_result"};
    QTest::newRow("network list") << HubCall([](CmdUtil& c) { c.wireless_listnetwork(); })
                                  << QStringList{w + "list_network"};
    QTest::newRow("add network") << HubCall([](CmdUtil& c) { c.wireless_addnetwork(); })
                                 << QStringList{w + "add_network"};
    QTest::newRow("name quoted") << HubCall([](CmdUtil& c) { c.wireless_setssid(3, "Clinic"); })
                                 << QStringList{w + "set_network 3 ssid \"Clinic\""};
    QTest::newRow("passphrase quoted") << HubCall([](CmdUtil& c) { c.wireless_setpsk(3, "screening42"); })
                                       << QStringList{w + "set_network 3 psk \"screening42\""};
    QTest::newRow("open network") << HubCall([](CmdUtil& c) { c.wireless_setkeymgmt(3, "NONE"); })
                                  << QStringList{w + "set_network 3 key_mgmt NONE"};
    QTest::newRow("WPA2 key") << HubCall([](CmdUtil& c) { c.wireless_setkeymgmt(3, "WPA2_PSK"); })
                              << QStringList{w + "set_network 3 key_mgmt WPA2_PSK"};
    QTest::newRow("unknown key kind runs nothing")
        << HubCall([](CmdUtil& c) { c.wireless_setkeymgmt(3, "WPA-PSK"); }) << QStringList();
    QTest::newRow("priority") << HubCall([](CmdUtil& c) { c.wireless_setpriority(3, 7); })
                              << QStringList{w + "set_network 3 priority 7"};
    QTest::newRow("enable one") << HubCall([](CmdUtil& c) { c.wireless_enablenetwork(4); })
                                << QStringList{w + "enable_network 4"};
    QTest::newRow("enable all") << HubCall([](CmdUtil& c) { c.wireless_enableallnetwork(); })
                                << QStringList{w + "enable_network all"};
    QTest::newRow("disable") << HubCall([](CmdUtil& c) { c.wireless_disablenetwork(4); })
                             << QStringList{w + "disable_network 4"};
    QTest::newRow("remove") << HubCall([](CmdUtil& c) { c.wireless_removenetwork(4); })
                            << QStringList{w + "remove_network 4"};
    QTest::newRow("save") << HubCall([](CmdUtil& c) { c.wireless_saveconfig(); })
                          << QStringList{w + "save_config"};
    QTest::newRow("reconfigure saves") << HubCall([](CmdUtil& c) { c.wireless_reconfigure(); })
                                       << QStringList{w + "save_config"};
    QTest::newRow("status") << HubCall([](CmdUtil& c) { c.wireless_getstatus(); }) << QStringList{w + "status"};
    QTest::newRow("connected asks status") << HubCall([](CmdUtil& c) { c.wireless_is_connected(); })
                                           << QStringList{w + "status"};
    QTest::newRow("signal") << HubCall([](CmdUtil& c) { c.wireless_getRSSI(); })
                            << QStringList{w + "signal_poll"};
    QTest::newRow("address") << HubCall([](CmdUtil& c) { c.wireless_udhcpnetwork(); })
                             << QStringList{"udhcpc -i wlan0 -q"};
    QTest::newRow("select without listed networks")
        << HubCall([](CmdUtil& c) { c.wireless_selectnetwork(2); })
        << QStringList{w + "list_network", w + "enable_network all", w + "save_config"};
}

void TestWpaCommands::hubRunner()
{
    QFETCH(HubCall, call);
    QFETCH(QStringList, expected);
    QCOMPARE(callsOf([&] {
                 CmdUtil cmd;
                 call(cmd);
             }),
             expected);
}

void TestWpaCommands::serviceRunner_data()
{
    QTest::addColumn<ServiceCall>("call");
    QTest::addColumn<QStringList>("expected");
    const QString w = QStringLiteral("wpa_cli -i wlan0 ");
    QTest::newRow("scan") << ServiceCall([](wirelessutil& u) { u.wireless_scan(); }) << QStringList{w + "scan"};
    QTest::newRow("scan results") << ServiceCall([](wirelessutil& u) { u.wireless_scanresult(); })
                                  << QStringList{w + "scan_result"};
    QTest::newRow("network list") << ServiceCall([](wirelessutil& u) { u.wireless_listnetwork(); })
                                  << QStringList{w + "list_network"};
    QTest::newRow("add network") << ServiceCall([](wirelessutil& u) { u.wireless_addnetwork(); })
                                 << QStringList{w + "add_network"};
    QTest::newRow("name quoted") << ServiceCall([](wirelessutil& u) { u.wireless_setssid(3, QString("Clinic")); })
                                 << QStringList{w + "set_network 3 ssid \"Clinic\""};
    QTest::newRow("name bytes in hex")
        << ServiceCall([](wirelessutil& u) { u.wireless_setssid(3, QByteArray("a\xff")); })
        << QStringList{w + "set_network 3 ssid 61ff"};
    QTest::newRow("passphrase quoted") << ServiceCall([](wirelessutil& u) { u.wireless_setpsk(3, "screening42"); })
                                       << QStringList{w + "set_network 3 psk \"screening42\""};
    QTest::newRow("short passphrase runs nothing")
        << ServiceCall([](wirelessutil& u) { u.wireless_setpsk(3, "short"); }) << QStringList();
    QTest::newRow("open network") << ServiceCall([](wirelessutil& u) { u.wireless_setkeymgmt(3, "NONE"); })
                                  << QStringList{w + "set_network 3 key_mgmt NONE"};
    QTest::newRow("unknown key kind runs nothing")
        << ServiceCall([](wirelessutil& u) { u.wireless_setkeymgmt(3, "WPA-PSK"); }) << QStringList();
    QTest::newRow("priority") << ServiceCall([](wirelessutil& u) { u.wireless_setpriority(3, 7); })
                              << QStringList{w + "set_network 3 priority 7"};
    QTest::newRow("enable all") << ServiceCall([](wirelessutil& u) { u.wireless_enableallnetwork(); })
                                << QStringList{w + "enable_network all"};
    QTest::newRow("remove") << ServiceCall([](wirelessutil& u) { u.wireless_removenetwork(4); })
                            << QStringList{w + "remove_network 4"};
    QTest::newRow("save") << ServiceCall([](wirelessutil& u) { u.wireless_saveconfig(); })
                          << QStringList{w + "save_config"};
    QTest::newRow("reconfigure re-reads") << ServiceCall([](wirelessutil& u) { u.wireless_reconfigure(); })
                                          << QStringList{w + "reconfigure"};
    QTest::newRow("status") << ServiceCall([](wirelessutil& u) { u.wireless_getstatus(); })
                            << QStringList{w + "status"};
    QTest::newRow("address") << ServiceCall([](wirelessutil& u) { u.wireless_udhcpnetwork(); })
                             << QStringList{"udhcpc -i wlan0 -q"};
    QTest::newRow("select without listed networks")
        << ServiceCall([](wirelessutil& u) { u.wireless_selectnetwork(2); })
        << QStringList{w + "list_network", w + "enable_network all", w + "save_config", w + "reconfigure"};
}

void TestWpaCommands::serviceRunner()
{
    QFETCH(ServiceCall, call);
    QFETCH(QStringList, expected);
    QCOMPARE(callsOf([&] {
                 wirelessutil util;
                 call(util);
             }),
             expected);
}

QTEST_GUILESS_MAIN(TestWpaCommands)
#include "tst_wpacommands.moc"
