#include "core/gdata.h"
#include "mainwindow/printerpage.h"
#include "mainwindow/serviceaccesscode.h"
#include "mainwindow/settingsrules.h"
#include "mainwindow/statusrow.h"
#include "mainwindow/updatescreens.h"
#include "mainwindow/wifirows.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// Runs the README's command that makes an access-code hash, with code as its argument.
QString hashFromReadme(const QString& code)
{
    QFile readme(QStringLiteral(PELORIN_TEST_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return QStringLiteral("<no README>");
    QString command;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QLatin1String("python3 -c")) && line.contains(QLatin1String("pbkdf2")))
            command = line.trimmed();
    if (!command.endsWith(QLatin1String("CODE")))
        return QStringLiteral("<no command>");
    command.chop(4);
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"),
             {QStringLiteral("-c"), command + QStringLiteral("\"$1\""), QStringLiteral("sh"), code});
    if (!sh.waitForFinished(30000))
        return QStringLiteral("<command hung>");
    return QString::fromUtf8(sh.readAllStandardOutput()).trimmed();
}

} // namespace

// The rules of the settings, status-row, Wi-Fi, printer and update screens,
// without the window.
class TestScreenRules : public QObject
{
    Q_OBJECT
private slots:
    void timeoutTexts_data();
    void timeoutTexts();
    void zoneTexts_data();
    void zoneTexts();
    void criterionMap_data();
    void criterionMap();
    void regionAndLanguageBoxes();
    void reportMailToggle_data();
    void reportMailToggle();
    void calibrationSteps_data();
    void calibrationSteps();
    void signalPictures_data();
    void signalPictures();
    void batterySteps_data();
    void batterySteps();
    void pageStepCadence();
    void wifiRows_data();
    void wifiRows();
    void wifiRowsReadOnlyCompleteIndices();
    void tapBranches_data();
    void tapBranches();
    void accessCodeHashes_data();
    void accessCodeHashes();
    void printerKind_data();
    void printerKind();
    void scanLines();
    void updateBoxes();
    void stopOfferedWhileCheckingOrDownloading_data();
    void stopOfferedWhileCheckingOrDownloading();
};

// The text depends on an exact match with a listed value. Others, such as 15 or 0, read "Never",
// just like the -1 that stands for it.
void TestScreenRules::timeoutTexts_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "1 Minute";
    QTest::newRow("5") << 5 << "5 Minutes";
    QTest::newRow("10") << 10 << "10 Minutes";
    QTest::newRow("30") << 30 << "30 Minutes";
    QTest::newRow("60") << 60 << "1 Hour";
    QTest::newRow("never") << -1 << "Never";
    QTest::newRow("stored 15: never shown") << 15 << "Never";
    QTest::newRow("0") << 0 << "Never";
}

void TestScreenRules::timeoutTexts()
{
    QFETCH(int, minutes);
    QFETCH(QString, text);
    QCOMPARE(SettingsRules::timeoutText(minutes), text);
}

// Zones are compared as text, not as numbers: "05" does not match "5" and falls back to UTC+00, as
// do unlisted and empty zones.
void TestScreenRules::zoneTexts_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("text");
    QTest::newRow("5") << "5" << "UTC+05: Pakistan Lahore Time";
    QTest::newRow("5.5") << "5.5" << "UTC+5.5: Indian Standard Time";
    QTest::newRow("12") << "12" << "UTC+12: New Zealand Standard Time";
    QTest::newRow("-1") << "-1" << "UTC-01: Central African Time";
    QTest::newRow("-11") << "-11" << "UTC-11: Midway Islands Time";
    QTest::newRow("0") << "0" << "UTC+00: Universal Coordinated Time";
    QTest::newRow("05: whole text only") << "05" << "UTC+00: Universal Coordinated Time";
    QTest::newRow("3.5 not listed") << "3.5" << "UTC+00: Universal Coordinated Time";
    QTest::newRow("empty") << "" << "UTC+00: Universal Coordinated Time";
}

void TestScreenRules::zoneTexts()
{
    QFETCH(QString, zone);
    QFETCH(QString, text);
    QCOMPARE(SettingsRules::zoneText(zone), text);
}

// The page number is not the code: 0, 1 and 2 lead to pages 2, 0 and 1. An unknown code opens page
// 1 but has known set to false and empty texts, which tells the caller to leave the row alone.
void TestScreenRules::criterionMap_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("subPage");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("image");
    QTest::newRow("Arnold") << 0 << true << 2 << "Arnold" << ":/png/history/1@2x.png";
    QTest::newRow("Matta") << 1 << true << 0 << "Matta" << ":/png/history/2@2x.png";
    QTest::newRow("Arthur2") << 2 << true << 1 << "Arthur2" << ":/png/history/3@2x.png";
    QTest::newRow("stored 5: Arthur2 page, row unchanged") << 5 << false << 1 << "" << "";
    QTest::newRow("-1") << -1 << false << 1 << "" << "";
}

void TestScreenRules::criterionMap()
{
    QFETCH(int, code);
    QFETCH(bool, known);
    QFETCH(int, subPage);
    QFETCH(QString, label);
    QFETCH(QString, image);
    const SettingsRules::Criterion c = SettingsRules::criterion(code);
    QCOMPARE(c.known, known);
    QCOMPARE(c.subPage, subPage);
    QCOMPARE(c.label, label);
    QCOMPARE(c.image, image);
    // The picture must exist among the program's resources; an unknown code has no picture to look
    // for.
    if (known)
        QVERIFY2(QFile::exists(image), qPrintable(image));
}

void TestScreenRules::regionAndLanguageBoxes()
{
    QCOMPARE(SettingsRules::regionBox(0), 0);
    QCOMPARE(SettingsRules::regionBox(2), 2);
    // -1 means that no box matches; it is the answer on both sides of the valid range.
    QCOMPARE(SettingsRules::regionBox(3), -1);
    QCOMPARE(SettingsRules::regionBox(-1), -1);
    QCOMPARE(SettingsRules::languageBox("English"), int(SettingsRules::English));
    QCOMPARE(SettingsRules::languageBox("Chinese"), int(SettingsRules::Chinese));
    QCOMPARE(SettingsRules::languageBox("Spanish"), int(SettingsRules::Spanish));
    QCOMPARE(SettingsRules::languageBox("chinese"), -1);
    // The name must match exactly, in case and without a line end, so text read from a file has to
    // be trimmed before this call.
    QCOMPARE(SettingsRules::languageBox("Chinese\r\n"), -1);
    QCOMPARE(SettingsRules::languageLocale(SettingsRules::Chinese), QStringLiteral("zh_CN"));
    QCOMPARE(SettingsRules::languageLocale(SettingsRules::Spanish), QStringLiteral("es_ES"));
    QCOMPARE(SettingsRules::languageLocale(SettingsRules::English), QStringLiteral("en_US"));
}

// Just "0" switches to "1". The other entries tried, an empty one included, count as on and switch
// to "0".
void TestScreenRules::reportMailToggle_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("next");
    QTest::newRow("off to on") << "0" << "1";
    QTest::newRow("on to off") << "1" << "0";
    QTest::newRow("2 counts as on: off") << "2" << "0";
    QTest::newRow("empty: off") << "" << "0";
}

void TestScreenRules::reportMailToggle()
{
    QFETCH(QString, entry);
    QFETCH(QString, next);
    QCOMPARE(SettingsRules::toggledReportMail(entry), next);
}

void TestScreenRules::calibrationSteps_data()
{
    QTest::addColumn<bool>("pitch");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("stepped");
    QTest::newRow("pitch 0 minus") << true << 0 << -1 << -1;
    QTest::newRow("pitch 179 plus") << true << 179 << 1 << 180;
    QTest::newRow("pitch 180 plus stays") << true << 180 << 1 << 180;
    QTest::newRow("pitch -180 minus stays") << true << -180 << -1 << -180;
    QTest::newRow("pitch 180 minus") << true << 180 << -1 << 179;
    QTest::newRow("distance 0 plus") << false << 0 << 1 << 1;
    QTest::newRow("distance 10000 plus stays") << false << 10000 << 1 << 10000;
    QTest::newRow("distance -10000 minus stays") << false << -10000 << -1 << -10000;
    // Whatever the offset held, the step lands where a read would.
    QTest::newRow("distance far beyond, minus") << false << 2147483647 << -1 << 10000;
    QTest::newRow("pitch far below, minus") << true << int(-2147483647 - 1) << -1 << -180;
}

void TestScreenRules::calibrationSteps()
{
    QFETCH(bool, pitch);
    QFETCH(int, offset);
    QFETCH(int, delta);
    const int stepped = pitch ? SettingsRules::steppedPitchOffset(offset, delta)
                              : SettingsRules::steppedDistanceOffset(offset, delta);
    QTEST(stepped, "stepped");
    // The next start reads the stored value back unchanged.
    QCOMPARE(pitch ? GData::clampPitchOffset(stepped) : GData::clampDistanceOffset(stepped), stepped);
}

// 0 stands for no signal and gives no picture, although other values from -50 upward get the
// strongest one. The limits belong to the better picture: -50, -60 and -70 still count as the
// stronger step, while -51 and -71 drop to the next.
void TestScreenRules::signalPictures_data()
{
    QTest::addColumn<int>("rssi");
    QTest::addColumn<QString>("picture");
    QTest::newRow("0: none") << 0 << "";
    QTest::newRow("-50") << -50 << ":/png/history/wifi@2x.png";
    QTest::newRow("positive") << 12 << ":/png/history/wifi@2x.png";
    QTest::newRow("-51") << -51 << ":/png/history/wifi2@2x.png";
    QTest::newRow("-60") << -60 << ":/png/history/wifi2@2x.png";
    QTest::newRow("-70") << -70 << ":/png/history/wifi3@2x.png";
    QTest::newRow("-71") << -71 << ":/png/history/wifi4@2x.png";
}

void TestScreenRules::signalPictures()
{
    QFETCH(int, rssi);
    QFETCH(QString, picture);
    QCOMPARE(StatusRow::signalPicture(rssi), picture);
}

// A run of refreshes: (percent, charging) each, from step 5 and unarmed; the
// steps shown and the refreshes that open the box.
void TestScreenRules::batterySteps_data()
{
    // Each row starts from step 5 and unarmed, and its warnings column lists positions in the run,
    // counted from 0, not percentages.
    QTest::addColumn<QList<int>>("percents");
    QTest::addColumn<bool>("charging");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QList<int>>("warnings");
    // On battery the step follows the level: 100 gives 5, 80 to 99 gives 4, 60 to 79 gives 3, 40
    // to 59 gives 2, 20 to 39 gives 1 and less gives 0. The run stops at 20, so the armed warning
    // does not fire.
    QTest::newRow("levels on battery") << QList<int>{100, 99, 80, 79, 60, 59, 40, 39, 31, 30, 20}
                                       << false << QList<int>{5, 4, 4, 3, 3, 2, 2, 1, 1, 1, 1} << QList<int>{};
    // Arming takes a reading of 31 or more. This run starts at 25, so falling to 19 opens nothing.
    QTest::newRow("start at 25, fall to 19: never armed, no box")
        << QList<int>{25, 19, 10} << false << QList<int>{1, 0, 0} << QList<int>{};
    // 31 arms the warning and 25 keeps it armed; 19 at position 2 opens the box and disarms it, so
    // 15, 10 and 19 stay quiet.
    QTest::newRow("armed at 31, falls below 20: one box")
        << QList<int>{31, 25, 19, 15, 10, 19} << false << QList<int>{1, 1, 0, 0, 0, 0} << QList<int>{2};
    // 40 arms, 19 fires at position 1, 30 is too low to arm again, so the next 19 is quiet; 31
    // arms and the last 19 fires at position 5. The gap between 20 and 31 keeps a wavering level
    // from reopening the box.
    QTest::newRow("rearmed only at 31 or more")
        << QList<int>{40, 19, 30, 19, 31, 19} << false << QList<int>{2, 0, 1, 0, 1, 0} << QList<int>{1, 5};
    QTest::newRow("failed reading (10) counts as empty")
        << QList<int>{50, 10} << false << QList<int>{2, 0} << QList<int>{1};
    // While charging, the step climbs by one per refresh up to 5 and then returns to the step of
    // the current level. From the starting 5 it returns at once to 4, the step for 85, then shows
    // 5 and 4 in turn.
    QTest::newRow("charging at 85: step 4 and full")
        << QList<int>{85, 85, 85, 85} << true << QList<int>{4, 5, 4, 5} << QList<int>{};
    QTest::newRow("charging at 65: 3, 4, 5 again")
        << QList<int>{65, 65, 65, 65, 65} << true << QList<int>{3, 4, 5, 3, 4} << QList<int>{};
    QTest::newRow("charging full: always 5") << QList<int>{100, 100} << true << QList<int>{5, 5} << QList<int>{};
    // The starting 5 wraps to 0, the step for 10 percent, and the climb goes on from there.
    QTest::newRow("charging empty: climbs from 0")
        << QList<int>{10, 10, 10} << true << QList<int>{0, 1, 2} << QList<int>{};
}

void TestScreenRules::batterySteps()
{
    QFETCH(QList<int>, percents);
    QFETCH(bool, charging);
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, warnings);
    int step = 5;
    bool armed = false;
    QList<int> shown;
    QList<int> warned;
    for (int i = 0; i < percents.size(); ++i) {
        // batteryStep gets the previous step and armed flag as arguments; leaving out the two
        // assignments below would stop the climb and let the warning neither arm nor fire.
        const StatusRow::Battery b = StatusRow::batteryStep(percents.at(i), charging, step, armed);
        step = b.step;
        armed = b.armed;
        shown << b.step;
        if (b.warn)
            warned << i;
    }
    QCOMPARE(shown, steps);
    QCOMPARE(warned, warnings);
    // Charging leaves the warning as it was.
    QCOMPARE(StatusRow::batteryStep(10, true, 0, true).armed, true);
    QCOMPARE(StatusRow::batteryStep(10, true, 0, false).armed, false);
    QCOMPARE(StatusRow::batteryPicture(0), QStringLiteral(":/png/history/battery0@2x.png"));
    // The number in the file name is not the step: step 3 uses battery6, and the full step 5 has
    // no number.
    QCOMPARE(StatusRow::batteryPicture(3), QStringLiteral(":/png/history/battery6@2x.png"));
    QCOMPARE(StatusRow::batteryPicture(5), QStringLiteral(":/png/history/battery@2x.png"));
}

void TestScreenRules::pageStepCadence()
{
    // The status row on the 7th tick and every 7th after; the Wi-Fi rescan on every 27th.
    for (const auto& [limit, period] : {std::pair<int, int>{5, 7}, std::pair<int, int>{25, 27}}) {
        // tickDue counts in this variable, so each limit needs its own, starting at 0.
        int times = 0;
        QList<int> due;
        // Three periods show that the counter starts over after it was due. The period is the
        // limit plus 2: a limit of 5 is due at ticks 7, 14 and 21.
        for (int tick = 1; tick <= 3 * period; ++tick)
            if (StatusRow::tickDue(times, limit))
                due << tick;
        // The extra parentheses are needed because the preprocessor would split the macro argument
        // at the commas inside the braces.
        QCOMPARE(due, (QList<int>{period, 2 * period, 3 * period}));
    }
}

// The icon limits are -50, -60 and -70, each still counted with the stronger step. A level that is
// not a number gets the strongest icon, as 0 would. The secured mark depends on upper-case WPA in
// the flags, so lower-case wpa2 counts as open.
void TestScreenRules::wifiRows_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("secured");
    QTest::newRow("-50 WPA2 connected saved") << "-50" << "[WPA2-PSK-CCMP][ESS]" << true << true
                                              << ":/pic/wifi_sig3.jpg" << true;
    QTest::newRow("-51") << "-51" << "[WPA-PSK-TKIP]" << false << false << ":/pic/wifi_sig2.jpg" << true;
    QTest::newRow("-60") << "-60" << "[ESS]" << false << false << ":/pic/wifi_sig2.jpg" << false;
    QTest::newRow("-61") << "-61" << "[ESS]" << false << true << ":/pic/wifi_sig1.jpg" << false;
    QTest::newRow("-70") << "-70" << "[ESS]" << false << false << ":/pic/wifi_sig1.jpg" << false;
    QTest::newRow("-71") << "-71" << "[ESS]" << false << false << ":/pic/wifi_sig0.jpg" << false;
    QTest::newRow("level not a number: strongest") << "n/a" << "[ESS]" << false << false << ":/pic/wifi_sig3.jpg"
                                                   << false;
    QTest::newRow("lower-case wpa: open") << "-40" << "[wpa2-psk]" << false << false << ":/pic/wifi_sig3.jpg"
                                          << false;
}

void TestScreenRules::wifiRows()
{
    QFETCH(QString, level);
    QFETCH(QString, flags);
    QFETCH(bool, connected);
    QFETCH(bool, saved);
    QFETCH(QString, icon);
    QFETCH(bool, secured);
    WifiLists lists;
    // A weak, open, unsaved network comes first, so that the row under test shows whether the
    // three lists are read at the same index.
    lists.m_strListWifiSSID = QStringList{QStringLiteral("Other"), QStringLiteral("Clinic")};
    lists.m_strListWifiLevel = QStringList{QStringLiteral("-80"), level};
    lists.m_strListWifiFlags = QStringList{QStringLiteral("[ESS]"), flags};
    lists.m_strConnectedSSID = connected ? QStringLiteral("Clinic") : QStringLiteral("Elsewhere");
    // When the network is not meant to be saved, the list holds the same name in lower case, which
    // proves that names are compared with case.
    lists.m_strListSavedSSID = saved ? QStringList{QStringLiteral("Clinic")} : QStringList{QStringLiteral("clinic")};
    const QList<WifiRows::Row> rows = WifiRows::rows(lists);
    QCOMPARE(rows.size(), 2);
    const WifiRows::Row& r = rows.at(1);
    QCOMPARE(r.ssid, QStringLiteral("Clinic"));
    QCOMPARE(r.connected, connected);
    QCOMPARE(r.saved, saved);
    QCOMPARE(r.secured, secured);
    QCOMPARE(r.signalIcon, icon);
    // The neighbour must not pick up the marks of the network under test.
    QVERIFY(!rows.at(0).connected && !rows.at(0).saved);
}

// The three lists are parallel, and a network gets a row when all of them reach its index. Three
// names and flags with two levels give two rows; with no flags there are none, and no list is read
// past its end.
void TestScreenRules::wifiRowsReadOnlyCompleteIndices()
{
    WifiLists lists;
    lists.m_strListWifiSSID = QStringList{"A", "B", "C"};
    lists.m_strListWifiLevel = QStringList{"-40", "-50"};
    lists.m_strListWifiFlags = QStringList{"[ESS]", "[ESS]", "[ESS]"};
    QCOMPARE(WifiRows::rows(lists).size(), 2);
    lists.m_strListWifiFlags.clear();
    QCOMPARE(WifiRows::rows(lists).size(), 0);
}

// Saved is decided first: a saved network gives the same branch whether secured or open. Security
// matters just for networks that are not saved. Both inputs are the texts "1" and "0", not
// booleans.
void TestScreenRules::tapBranches_data()
{
    QTest::addColumn<QString>("secured");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("branch");
    QTest::newRow("saved and secured: three-button box") << "1" << "1" << int(WifiRows::Tap::SavedNetwork);
    QTest::newRow("saved and open") << "0" << "1" << int(WifiRows::Tap::SavedNetwork);
    QTest::newRow("secured, not saved: password") << "1" << "0" << int(WifiRows::Tap::SecuredNetwork);
    QTest::newRow("open, not saved") << "0" << "0" << int(WifiRows::Tap::OpenNetwork);
}

void TestScreenRules::tapBranches()
{
    QFETCH(QString, secured);
    QFETCH(QString, saved);
    QFETCH(int, branch);
    QCOMPARE(int(WifiRows::tapBranch(secured, saved)), branch);
}

void TestScreenRules::accessCodeHashes_data()
{
    // The hash is text with fields divided by $, among them the scheme, the iteration count and
    // the salt in hex. The damaged rows below are made from it by replacing one field.
    const QString good =
        ServiceAccessCode::make(QStringLiteral("Svc2024x"), QByteArray::fromHex("00112233445566778899"), 1000);
    QTest::addColumn<QString>("hash");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("branch");
    const int access = int(WifiRows::Password::ServiceAccess);
    const int join = int(WifiRows::Password::Join);
    const int empty = int(WifiRows::Password::Empty);
    QTest::newRow("code matches") << good << "Svc2024x" << access;
    QTest::newRow("one letter off") << good << "Svc2024X" << join;
    QTest::newRow("code with more after it") << good << "Svc2024x1" << join;
    // An empty hash turns the service branch off, so the typed text is treated as a network
    // password.
    QTest::newRow("no hash: branch off") << "" << "Svc2024x" << join;
    QTest::newRow("no hash, empty password") << "" << "" << empty;
    // An empty entry has its own branch and is recognised whatever the hash is.
    QTest::newRow("empty password never joins") << good << "" << empty;
    // The setting must hold a hash. The code itself stored there matches nothing, not even the
    // identical text.
    QTest::newRow("plain code as the hash: refused") << "Svc2024x" << "Svc2024x" << join;
    // replace works in place, hence the copy of good. If make wrote the salt in another form,
    // nothing would be replaced and the intact hash would open the service branch, so this row
    // would fail rather than pass unnoticed.
    QTest::newRow("short salt refused") << QString(good).replace("$00112233445566778899$", "$0011$") << "Svc2024x"
                                        << join;
    QTest::newRow("wrong scheme") << QString(good).replace("pbkdf2-sha256", "sha1") << "Svc2024x" << join;
    QTest::newRow("zero iterations") << QString(good).replace("$1000$", "$0$") << "Svc2024x" << join;
    // Spaces and line ends around the hash are ignored, as may be left when it is pasted into a
    // settings file.
    QTest::newRow("surrounding blanks") << "  " + good + "\n" << "Svc2024x" << access;
    // The command runs once, while the table is built. The matching row proves that its output is
    // accepted; the row with another code proves that the output does not match just anything.
    const QString documented = hashFromReadme(QStringLiteral("Svc2024x"));
    QTest::newRow("made by the README's command") << documented << "Svc2024x" << access;
    QTest::newRow("README's command, other code") << documented << "Svc2024y" << join;
}

void TestScreenRules::accessCodeHashes()
{
    QFETCH(QString, hash);
    QFETCH(QString, typed);
    QFETCH(int, branch);
    // The typed text comes first and the hash second, the reverse of the table's columns. Both are
    // QString, so swapping them would still compile.
    QCOMPARE(int(WifiRows::passwordBranch(typed, hash)), branch);
}

// Just "bt" is treated as Bluetooth; "usb" gets the same caption, placeholder and hidden choice as
// "network".
void TestScreenRules::printerKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("choiceWithDevices");
    QTest::newRow("bt") << "bt" << "network" << "BT Printer" << "AA:BB:CC:DD:EE:FF" << true;
    QTest::newRow("network") << "network" << "bt" << "WiFi Printer" << "Please enter printer ID" << false;
    QTest::newRow("other kind counts as cloud") << "usb" << "bt" << "WiFi Printer" << "Please enter printer ID"
                                                << false;
}

void TestScreenRules::printerKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, next);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QFETCH(bool, choiceWithDevices);
    QCOMPARE(PrinterPage::toggledKind(kind), next);
    QCOMPARE(PrinterPage::kindCaption(kind), caption);
    // The third argument, the ID for the non-Bluetooth case, is empty here, so those kinds show
    // the prompt to enter one, while bt shows the device address.
    QCOMPARE(PrinterPage::shownId(kind, "AA:BB:CC:DD:EE:FF", ""), shown);
    // The device choice needs both the bt kind and at least one device; the line below checks that
    // it stays hidden for all kinds without devices.
    QCOMPARE(PrinterPage::choiceVisible(kind, true), choiceWithDevices);
    QCOMPARE(PrinterPage::choiceVisible(kind, false), false);
    // Starts from next because an unlisted kind is not restored: "usb" turns into "bt", then
    // "network", and never comes back.
    QCOMPARE(PrinterPage::toggledKind(PrinterPage::toggledKind(next)), next);
}

void TestScreenRules::scanLines()
{
    BtDevice seen{"66:11:22:33:44:55", "BT-Printer", -58};
    // INT_MIN marks a device whose signal strength is unknown, printed as NA. A plain 0 would look
    // like a reading.
    BtDevice unseen{"66:11:22:33:44:56", "Quiet", INT_MIN};
    QCOMPARE(PrinterPage::scanLines({seen, unseen}),
             (QStringList{"Scan result count = 2", "0 : \"66:11:22:33:44:55\" \"BT-Printer\" RSSI=-58",
                          "1 : \"66:11:22:33:44:56\" \"Quiet\" RSSI=NA"}));
}

// Boxes with a single plain button use the middle place, and a yes/no question uses left and
// right. An empty button text stands for a place that is not used, so the tests compare all places
// where that matters.
void TestScreenRules::updateBoxes()
{
    QCOMPARE(UpdateScreens::baseUrl("upd.example", "india"), QStringLiteral("https://upd.example/v2_q52/india/"));
    const UpdateScreens::Box consent = UpdateScreens::checkResult(true, "2.8.0");
    // Joining the fields in one list compares them in a single step, and a failure names the first
    // index that differs.
    QCOMPARE((QStringList{consent.title, consent.message, consent.left, consent.middle, consent.right}),
             (QStringList{"System Update", "2.8.0", "Yes", "", "No"}));
    const UpdateScreens::Box none = UpdateScreens::checkResult(false, QString());
    QCOMPARE((QStringList{none.title, none.middle}), (QStringList{"No New Version!", "OK"}));
    QCOMPARE(UpdateScreens::outcome(true).title, QStringLiteral("System Update Success!"));
    QCOMPARE(UpdateScreens::outcome(false).title, QStringLiteral("System Update Failed!"));
    const UpdateScreens::Box error = UpdateScreens::error("Network error: x", false);
    QCOMPARE((QStringList{error.title, error.message, error.left, error.middle}),
             (QStringList{"Version Check Failed!", "Network error: x", "", "OK"}));
    QVERIFY(!error.cancelOnLeft);
    // The second argument adds the "Stop Update" button and sets cancelOnLeft with it. The two
    // must go together, since the flag tells the caller that the left button stops the running
    // update.
    const UpdateScreens::Box busy = UpdateScreens::error("Operation already in progress", true);
    QCOMPARE((QStringList{busy.title, busy.left, busy.middle, busy.right}),
             (QStringList{"Version Check Failed!", "Stop Update", "", "OK"}));
    QVERIFY(busy.cancelOnLeft);
}

void TestScreenRules::stopOfferedWhileCheckingOrDownloading_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("offered");
    QTest::newRow("idle") << int(FirmwareUpgrader::StateIdle) << false;
    QTest::newRow("checking") << int(FirmwareUpgrader::StateChecking) << true;
    QTest::newRow("downloading") << int(FirmwareUpgrader::StateDownloading) << true;
    QTest::newRow("extracting") << int(FirmwareUpgrader::StateExtracting) << false;
    QTest::newRow("script running") << int(FirmwareUpgrader::StateUpgrading) << false;
    QTest::newRow("staged") << int(FirmwareUpgrader::StateCompleted) << false;
    QTest::newRow("script failed") << int(FirmwareUpgrader::StateFailed) << false;
}

void TestScreenRules::stopOfferedWhileCheckingOrDownloading()
{
    QFETCH(int, state);
    QFETCH(bool, offered);
    QCOMPARE(UpdateScreens::offersStop(FirmwareUpgrader::State(state)), offered);
}

QTEST_MAIN(TestScreenRules)
#include "tst_screenrules.moc"
