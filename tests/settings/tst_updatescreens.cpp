/*
 * Clicks the update buttons of a real MainDialog and checks the message boxes that follow, the
 * upgrader's state and the requests the local update server logged. The dialog and the hub live
 * for the whole run, while init() gives each test a new server and cleanup() drops it after
 * cancelling the upgrader's work. A test starts the server with serve(), registers its answers
 * before the boxes they belong to can open, clicks, and then waits for m_boxes to grow to the
 * expected size.
 */
#include "core/devicesettings.h"
#include "dialogs/msgdialog.h"
#include "dialogs/progressdlg.h"
#include "dialogs/versiondlg.h"
#include "dialogs/wifipwddlg.h"
#include "mainwindow/maindialog.h"
#include "mainwindow/mainpages.h"
#include "mainwindow/serviceaccesscode.h"
#include "tests/mainwindow/hub.h"
#include "tests/update/updateserver.h"
#include "ui_maindialog.h"

#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

using namespace MainPages;

namespace {

// Flattens a box to one comparable string: visible label texts joined by '|', then " / ", then
// visible button texts joined by ','. A version offer reads "System Update|2.8.0 / Yes,No". The
// order is that of findChildren(), not of the layout, and the box must still be open, since hidden
// children are skipped.
QString boxText(QWidget* box)
{
    QStringList texts;
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    QStringList buttons;
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->isVisible() && !b->text().isEmpty())
            buttons << b->text();
    return texts.join('|') + " / " + buttons.join(',');
}

} // namespace

// The update tile against the stand-in HTTPS update server.
class TestUpdateScreens : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order declared: initTestCase() once, init() and cleanup()
    // around each test and each data row. A _data slot supplies the rows of the test it is named
    // after.
    void initTestCase();
    void init();
    void cleanup();
    void checkUsesTheRegion_data();
    void checkUsesTheRegion();
    void noNewVersion();
    void unreachableServer();
    void stalledCheckEndsWithTheErrorBox();
    void tapWhileBusyOffersToStop_data();
    void tapWhileBusyOffersToStop();
    void failingScriptThenRefusedUntilRestart();
    void tapWhileTheScriptRunsLetsItEnd();
    void wholeUpdateThenTheProgramEnds();
    void accessCodeOpensTheVersionSwitch();

private:
    // Answers the message boxes to come, in order: each tap is a button text;
    // what each box showed is appended to m_boxes.
    void answerBoxes(QStringList taps, int timeoutMs = 20000);
    bool serve(const QString& version, const QStringList& buildArgs = {}, const QStringList& serveArgs = {});
    bool overlayShown() const { return m_dialog->findChild<ProgressDlg*>()->isVisible(); }
    QStringList packageRequests() const { return m_server->requests().filter(".tar"); }
    Ui_MainDialog* ui() const { return m_dialog->ui(); }

    // Members are destroyed in reverse order, so the server and the dialog go before the hub.
    MainWindowHub m_hub;
    std::unique_ptr<MainDialog> m_dialog;
    std::unique_ptr<UpdateServer> m_server;
    QStringList m_boxes;
    // Counts calls of the exit hook, which lets the test process outlive a finished update. init()
    // does not clear it, so tests that expect an exit set it to 0 first.
    int m_exits = 0;
};

void TestUpdateScreens::initTestCase()
{
    m_hub.start();
    FirmwareUpgrader::setExitHook([this] { ++m_exits; });
    m_dialog = std::make_unique<MainDialog>(nullptr);
    // Without a name findChild() returns the first QTimer it meets, so a timer added to the dialog
    // ahead of this one would change which is stopped.
    m_dialog->findChild<QTimer*>()->stop();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nCaptureState == CaptureIdle, 20000);
}

void TestUpdateScreens::init()
{
    m_boxes.clear();
    m_server = std::make_unique<UpdateServer>();
    // The region and the transfer time-out outlive a test, and some tests change them, so both are
    // put back here.
    g_pData->m_nRegion = RegionUS;
    m_dialog->firmwareUpgrader().setTransferTimeout(30000);
}

void TestUpdateScreens::cleanup()
{
    // The next test uses the same upgrader. A stalled check or the failed state left behind would
    // make its first tap be refused as already in progress.
    m_dialog->firmwareUpgrader().cancelOperation();
    m_server.reset();
}

// Handles one box per call and re-registers itself for the rest: {"Yes", "OK", "OK"} answers three
// boxes in turn, each with the full timeoutMs.
void TestUpdateScreens::answerBoxes(QStringList taps, int timeoutMs)
{
    if (taps.isEmpty())
        return;
    const QString tap = taps.takeFirst();
    onModal<MsgDialog>(
        [this, tap, taps, timeoutMs](MsgDialog* box) {
            // Read before the click, because closing the box hides the labels and buttons that
            // boxText() looks for. The next answer is also registered first, as the click may
            // bring up the next box at once.
            m_boxes << boxText(box);
            answerBoxes(taps, timeoutMs);
            if (QPushButton* b = visibleButton(box, tap))
                b->click();
            else
                box->reject();
        },
        timeoutMs);
}

bool TestUpdateScreens::serve(const QString& version, const QStringList& buildArgs, const QStringList& serveArgs)
{
    if (!m_server->build(version, buildArgs) || !m_server->start(serveArgs))
        return false;
    m_server->trust();
    return true;
}

void TestUpdateScreens::checkUsesTheRegion_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("segment");
    QTest::newRow("America") << int(RegionUS) << "us";
    QTest::newRow("India") << int(RegionIndia) << "india";
    QTest::newRow("China") << int(RegionChina) << "china";
    // This region and the unknown code 7 both expect the "us" segment, which is the fallback.
    QTest::newRow("Philippines: us") << int(RegionPhilippines) << "us";
    QTest::newRow("unknown code 7: us") << 7 << "us";
}

// Answering No downloads nothing and leaves the overlay hidden; the next tap checks again.
void TestUpdateScreens::checkUsesTheRegion()
{
    QFETCH(int, region);
    QFETCH(QString, segment);
    QVERIFY(serve("2.8.0", {"--region", segment}));
    g_pData->m_nRegion = region;
    answerBoxes({"No"});
    ui()->buttonUpdate_2->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, 15000);
    QCOMPARE(m_boxes.at(0), QStringLiteral("System Update|2.8.0 / Yes,No"));
    QVERIFY(m_server->requests().contains("GET /v2_q52/" + segment + "/versionMulti.txt"));
    // Gives a download started by mistake time to show up before the checks that nothing happened.
    QTest::qWait(300);
    QVERIFY(!overlayShown());
    QCOMPARE(packageRequests(), QStringList());
    QCOMPARE(m_dialog->firmwareUpgrader().currentState(), FirmwareUpgrader::StateIdle);

    answerBoxes({"No"});
    ui()->buttonUpdate->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 2, 15000);
    // Two requests show that the second tap asked the server again and did not reuse the first
    // answer.
    QCOMPARE(m_server->requests().filter("versionMulti.txt").size(), 2);
}

void TestUpdateScreens::noNewVersion()
{
    // 2.7.5 must not count as newer than the running program's version, while the 2.8.0 of the
    // other tests must.
    QVERIFY(serve("2.7.5"));
    answerBoxes({"OK"});
    ui()->buttonUpdate->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes, QStringList{"No New Version! / OK"}, 15000);
}

// One failure, one box: the upgrader has dropped the request before the box opens.
void TestUpdateScreens::unreachableServer()
{
    QVERIFY(serve("2.8.0"));
    // Started and then stopped, so nothing listens any more and the connection is refused at once,
    // which gives the exact error text below.
    m_server->stop();
    answerBoxes({"OK"});
    ui()->buttonUpdate->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, 15000);
    QCOMPARE(m_boxes.at(0), QStringLiteral("Version Check Failed!|Network error: Connection refused / OK"));
    bool second = false;
    // The watch ends after 700 ms, inside the 1000 ms wait, so its reference to the local flag is
    // not used after the test returns.
    onModal<MsgDialog>([&second](MsgDialog* box) { second = true; box->reject(); }, 700);
    QTest::qWait(1000);
    QVERIFY(!second);
    QCOMPARE(m_dialog->firmwareUpgrader().currentState(), FirmwareUpgrader::StateIdle);
}

// A server that never answers: the upgrader's time-out ends the check with
// its error box, and the next tap checks again.
void TestUpdateScreens::stalledCheckEndsWithTheErrorBox()
{
    // The server stalls while this file exists; removing it later lets the same server answer the
    // next check.
    const QString flag = m_hub.root->write("/stall-flag", "");
    QVERIFY(serve("2.8.0", {}, {"--stall", "head", "--stall-path", "versionMulti.txt", "--stall-while", flag}));
    m_dialog->firmwareUpgrader().setTransferTimeout(400);
    QElapsedTimer t;
    t.start();
    answerBoxes({"OK"});
    ui()->buttonUpdate->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, 10000);
    // The lower bound shows that the box came from the 400 ms time-out and not from an immediate
    // failure; 50 ms are left for timer tolerance.
    QVERIFY2(t.elapsed() >= 350, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(m_boxes.at(0),
             QStringLiteral("Version Check Failed!|Network error: Transfer stalled: no data for 0.4 s / OK"));
    QTRY_COMPARE(m_dialog->firmwareUpgrader().currentState(), FirmwareUpgrader::StateIdle);

    QFile::remove(flag);
    answerBoxes({"No"});
    ui()->buttonUpdate->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 2, 15000);
    QCOMPARE(m_boxes.at(1), QStringLiteral("System Update|2.8.0 / Yes,No"));
}

void TestUpdateScreens::tapWhileBusyOffersToStop_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("OK: the check goes on") << "OK" << false;
    QTest::newRow("Stop Update: idle, the next tap checks") << "Stop Update" << true;
}

void TestUpdateScreens::tapWhileBusyOffersToStop()
{
    QFETCH(QString, answer);
    QFETCH(bool, stopped);
    const QString flag = m_hub.root->write("/stall-flag", "");
    QVERIFY(serve("2.8.0", {}, {"--stall", "head", "--stall-path", "versionMulti.txt", "--stall-while", flag}));
    ui()->buttonUpdate->click();
    // Once the request is logged the check is surely under way, so the second tap meets a busy
    // upgrader.
    QTRY_VERIFY(!m_server->requests().filter("versionMulti.txt").isEmpty());
    QCOMPARE(m_dialog->firmwareUpgrader().currentState(), FirmwareUpgrader::StateChecking);

    answerBoxes({answer});
    ui()->buttonUpdate_2->click();
    QTRY_COMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.at(0), QStringLiteral("Version Check Failed!|Operation already in progress / Stop Update,OK"));
    QCOMPARE(m_dialog->firmwareUpgrader().currentState(),
             stopped ? FirmwareUpgrader::StateIdle : FirmwareUpgrader::StateChecking);
    // In the OK row the check is still stalled here; cleanup() cancels it.
    if (!stopped)
        return;
    QFile::remove(flag);
    answerBoxes({"No"});
    ui()->buttonUpdate->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 2, 15000);
    QCOMPARE(m_boxes.at(1), QStringLiteral("System Update|2.8.0 / Yes,No"));
}

// The upgrade script fails: its error, then the failure box; the upgrader
// then refuses every check, without a stop, until the program restarts.
void TestUpdateScreens::failingScriptThenRefusedUntilRestart()
{
    QVERIFY(serve("2.8.0", {"--script-exit", "3"}));
    answerBoxes({"Yes", "OK", "OK"});
    ui()->buttonUpdate->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 3, 30000);
    QCOMPARE(m_boxes.at(0), QStringLiteral("System Update|2.8.0 / Yes,No"));
    // Only the start is compared, so text after the exit code may vary.
    QVERIFY2(m_boxes.at(1).startsWith("Version Check Failed!|Upgrade script execution failed (exit code: 3)"),
             qPrintable(m_boxes.at(1)));
    QCOMPARE(m_boxes.at(2), QStringLiteral("System Update Failed! / OK"));
    QVERIFY(!overlayShown());
    QCOMPARE(m_exits, 0);

    answerBoxes({"OK"});
    ui()->buttonUpdate->click();
    QTRY_COMPARE(m_boxes.size(), 4);
    QCOMPARE(m_boxes.at(3), QStringLiteral("Version Check Failed!|Operation already in progress / OK"));
    QCOMPARE(m_dialog->firmwareUpgrader().currentState(), FirmwareUpgrader::StateFailed);
}

// A tap while the package's script runs offers no stop; the script ends and
// the success box follows.
void TestUpdateScreens::tapWhileTheScriptRunsLetsItEnd()
{
    const QString flag = m_hub.root->write("/script-flag", "");
    QVERIFY(serve("2.8.0", {"--script-wait", flag}));
    m_exits = 0;
    answerBoxes({"Yes"});
    ui()->buttonUpdate->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->firmwareUpgrader().currentState(), FirmwareUpgrader::StateUpgrading, 30000);

    // The first OK closes the refusal, the second the success box, which can open only after the
    // flag file is removed.
    answerBoxes({"OK", "OK"});
    ui()->buttonUpdate_2->click();
    QTRY_COMPARE(m_boxes.size(), 2);
    QCOMPARE(m_boxes.at(1), QStringLiteral("Version Check Failed!|Operation already in progress / OK"));
    QCOMPARE(m_dialog->firmwareUpgrader().currentState(), FirmwareUpgrader::StateUpgrading);

    QFile::remove(flag);
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 3, 30000);
    QCOMPARE(m_boxes.at(2), QStringLiteral("System Update Success! / OK"));
    // Waiting for the delayed exit here keeps it from being counted in the next test.
    QTRY_COMPARE_WITH_TIMEOUT(m_exits, 1, 5000);
}

// Consent, the overlay while the package downloads, the success box, and the
// program's end one second after that box is closed.
void TestUpdateScreens::wholeUpdateThenTheProgramEnds()
{
    QVERIFY(serve("2.8.0"));
    bool overlayDuringDownload = false;
    // Context object of the connection: it is destroyed on return, before the flag the lambda
    // writes to, which ends the connection.
    QObject scope;
    connect(&m_dialog->firmwareUpgrader(), &FirmwareUpgrader::downloadCompleted, &scope,
            [&] { overlayDuringDownload = overlayShown(); });
    m_exits = 0;
    // Stays -1 if the handler never ran, which the later comparison with 0 tells apart from no
    // exits.
    int exitsWhileBoxOpen = -1;
    QElapsedTimer closedAt;
    answerBoxes({"Yes"});
    ui()->buttonUpdate->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, 15000);
    onModal<MsgDialog>(
        [&](MsgDialog* box) {
            m_boxes << boxText(box);
            // Longer than the one second delay, so a countdown begun when the box opened, not when
            // it closed, would already have been counted.
            QTest::qWait(1500);
            exitsWhileBoxOpen = m_exits;
            closedAt.start();
            visibleButton(box, "OK")->click();
        },
        30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 2, 30000);
    QCOMPARE(m_boxes.at(1), QStringLiteral("System Update Success! / OK"));
    QVERIFY(overlayDuringDownload);
    QVERIFY(!overlayShown());
    QCOMPARE(exitsWhileBoxOpen, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_exits, 1, 5000);
    QVERIFY2(closedAt.elapsed() >= 900, qPrintable(QString::number(closedAt.elapsed())));
    QCOMPARE(packageRequests(), QStringList{"GET /v2_q52/us/firmware/pelorin-2.8.0.tar"});
    QVERIFY(QFile::exists(m_dialog->firmwareUpgrader().stagedMarkerPath()));
}

// The service access code typed as a Wi-Fi password opens the version switch
// once the update server's version list is in; the network is not joined.
void TestUpdateScreens::accessCodeOpensTheVersionSwitch()
{
    QVERIFY(serve("2.8.0"));
    DeviceSettings::setValue("service/access_code_hash",
                             ServiceAccessCode::make("Svc2024x", QByteArray::fromHex("a1b2c3d4e5f60718"), 2000));
    WifiLists lists;
    // The three lists run in parallel: index 0 of each describes the same network.
    lists.m_strListWifiSSID = QStringList{"Clinic-WiFi"};
    lists.m_strListWifiLevel = QStringList{"-48"};
    lists.m_strListWifiFlags = QStringList{"[WPA2-PSK-CCMP][ESS]"};
    g_pData->setWifiLists(lists);
    ui()->stackedWidgetBase->setCurrentIndex(BaseWifi);
    m_dialog->tableViewWIFIShow();
    // Removes earlier entries, so the add_network check below sees only what this test caused.
    QFile::remove(m_hub.root->path("/standin/wpa_cli.log"));

    QString offered;
    onModal<WifiPwdDlg>([&](WifiPwdDlg* dialog) {
        dialog->findChild<QLineEdit*>("editPassword")->setText("Svc2024x");
        // Registered before Connect is clicked, because the version switch opens as a result of
        // that click.
        onModal<versiondlg>(
            [&](versiondlg* sw) {
                auto* combo = sw->findChild<QComboBox*>("comboVersion");
                for (int i = 0; combo && i < combo->count(); ++i)
                    offered += combo->itemText(i);
                sw->findChild<QPushButton*>("buttonCancel")->click();
            },
            20000);
        dialog->findChild<QPushButton*>("buttonConnect")->click();
    });
    // Emits the table's signal directly for row 0. The dialogs run inside this call, so offered is
    // filled when it returns.
    ui()->tableViewWireless->clicked(ui()->tableViewWireless->model()->index(0, 1));
    QCOMPARE(offered, QStringLiteral("2.8.0"));
    QVERIFY(m_server->requests().contains("GET /v2_q52/us/versionList.txt"));
    QVERIFY(!m_hub.root->read("/standin/wpa_cli.log").contains("add_network"));
    DeviceSettings::setValue("service/access_code_hash", QString());
}

QTEST_MAIN(TestUpdateScreens)
#include "tst_updatescreens.moc"
