#include "core/camcfg.h"
#include "dialogs/keypaddlg.h"
#include "dialogs/msgdialog.h"
#include "dialogs/numkeypaddlg.h"
#include "hub.h"
#include "mainwindow/maindialog.h"
#include "mainwindow/mainpages.h"
#include "ui_maindialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <climits>

using namespace MainPages;

namespace {

// Current time in seconds as the dialog sees it. It moves only when a test adds to it, so a limit
// can be checked to the exact second without waiting.
qint64 g_now = 1700000000;
qint64 fakeClock()
{
    return g_now;
}

// The capture state the window's idle time-outs see (never the workers).
int g_tickCaptureState = CaptureIdle;
int tickCaptureState()
{
    return g_tickCaptureState;
}

} // namespace

class TestMainFrame : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startPageWaitsForWifiThenGivesUp();
    void startPageShowsMainPageWhenConnected();
    void printerAtStartUp_data();
    void printerAtStartUp();
    void pressWhileScreenOffOnlyWakes();
    void wakingTapActsOnNothing_data();
    void wakingTapActsOnNothing();
    void keysNeverCloseTheWindow();
    void invalidBirthdayIsReportedAndStored();
    void printerIdIsStoredTrimmed_data();
    void printerIdIsStoredTrimmed();
    void emptiedMailAddressSwitchesReportingOff();
    void powerOffAsksFirst_data();
    void powerOffAsksFirst();
    void lowBatteryBoxWaitsForTheTickToReturn();
    void activityInsideTheTimeout_data();
    void activityInsideTheTimeout();
    void idleTimeouts_data();
    void idleTimeouts();

private:
    void openWindow();
    void setWifiConnected(bool connected);
    // Each new window's video worker starts with a recording pass of its own.
    void waitForCaptureIdle() { QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nCaptureState == CaptureIdle, 20000); }
    void stopTick(MainDialog* dialog) { dialog->findChild<QTimer*>()->stop(); }
    QByteArray bluetoothLog() const { return m_hub.root->read("/bt.log"); }

    // Declared before the dialog, so it is destroyed after it.
    MainWindowHub m_hub;
    std::unique_ptr<MainDialog> m_dialog;
};

void TestMainFrame::initTestCase()
{
    m_hub.start();
    // Stand-ins that report what they were asked: Wi-Fi state from a file,
    // Bluetooth commands appended to a log.
    m_hub.root->write("/standin/bin/wpa_cli", "#!/bin/sh\n"
                                              "[ \"$3\" = status ] && cat \"$PELORIN_ROOT/wpa_status\"\n"
                                              "exit 0\n");
    m_hub.root->write("/standin/bin/bluetoothctl", "#!/bin/sh\ncat >> \"$PELORIN_ROOT/bt.log\"\n");
    for (const char* tool : {"/standin/bin/wpa_cli", "/standin/bin/bluetoothctl"})
        QFile::setPermissions(m_hub.root->path(tool), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setWifiConnected(false);
    MainDialog::setClock(fakeClock);
    openWindow();
}

void TestMainFrame::openWindow()
{
    // One window over the hub at a time, as on the device: the old one ends
    // its workers before the new one starts its own.
    m_dialog.reset();
    m_dialog = std::make_unique<MainDialog>(nullptr);
    stopTick(m_dialog.get());
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    waitForCaptureIdle();
}

// The script reads the file afresh on each call, so rewriting it changes the answer to the next
// status query without restarting anything.
void TestMainFrame::setWifiConnected(bool connected)
{
    m_hub.root->write("/wpa_status", connected ? "bssid=00:11:22:33:44:55\nwpa_state=COMPLETED\n"
                                               : "wpa_state=DISCONNECTED\n");
}

void TestMainFrame::startPageWaitsForWifiThenGivesUp()
{
    QStackedWidget* base = m_dialog->ui()->stackedWidgetBase;
    // This test needs the dialog still on the page it starts with, so it has to run before the
    // tests that switch the base stack.
    QCOMPARE(base->currentIndex(), int(BaseStart));
    // Cleared first, so that the true value checked below must have been set by the steps in
    // between.
    g_pData->m_bWifiRefresh = false;
    // Without a connection, steps 1 to 11 keep the start page and the twelfth, made after the
    // loop, switches to the Wi-Fi page. A change to the number of attempts has to be carried over
    // to this limit.
    for (int tick = 1; tick <= 11; ++tick) {
        m_dialog->timerPageStart();
        QVERIFY2(base->currentIndex() == BaseStart, qPrintable(QString::number(tick)));
    }
    m_dialog->timerPageStart();
    QCOMPARE(base->currentIndex(), int(BaseWifi));
    QVERIFY(g_pData->m_bWifiRefresh);
    // Off the start page the step does nothing, not even the Wi-Fi query.
    MessageCapture capture;
    // A status query logs a line containing "WiFi is". Finding none since the capture began shows
    // that the step returned before asking.
    m_dialog->timerPageStart();
    QVERIFY(MessageCapture::lines().filter("WiFi is").isEmpty());
    QCOMPARE(base->currentIndex(), int(BaseWifi));
}

void TestMainFrame::startPageShowsMainPageWhenConnected()
{
    setWifiConnected(true);
    QStackedWidget* base = m_dialog->ui()->stackedWidgetBase;
    // The test before this one left the Wi-Fi page showing. Going back to the start page makes the
    // step active again, and once connected a single step is enough.
    base->setCurrentIndex(BaseStart);
    m_dialog->timerPageStart();
    QCOMPARE(base->currentIndex(), int(BaseMain));
    // Later tests expect the disconnected state that initTestCase set up.
    setWifiConnected(false);
}

void TestMainFrame::printerAtStartUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("btId");
    QTest::addColumn<QByteArray>("expected");
    // Six pairs of digits and five colons make 17 characters, the length at which the stored ID is
    // used for pairing. The next row is one character shorter and has to lead to a scan instead.
    QTest::newRow("bt, 17-character MAC: bind") << "bt" << "AA:BB:CC:DD:EE:FF" << QByteArray("pair AA:BB:CC:DD:EE:FF");
    QTest::newRow("bt, 16 characters: scan") << "bt" << "AA:BB:CC:DD:EE:F" << QByteArray("scan on");
    QTest::newRow("bt, empty: scan") << "bt" << "" << QByteArray("scan on");
    // An empty expectation means that no Bluetooth command at all may be sent, even though a
    // complete address is stored.
    QTest::newRow("network: neither") << "network" << "AA:BB:CC:DD:EE:FF" << QByteArray();
}

void TestMainFrame::printerAtStartUp()
{
    QFETCH(QString, kind);
    QFETCH(QString, btId);
    QFETCH(QByteArray, expected);
    m_dialog.reset();
    QFile::remove(m_hub.root->path("/bt.log"));
    g_pData->m_pCamCfg->m_strPrinterType = kind;
    g_pData->m_pCamCfg->m_strBtPrinterID = btId;
    openWindow();
    if (expected.isEmpty()) {
        QTest::qWait(1500);
        QCOMPARE(bluetoothLog(), QByteArray());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(bluetoothLog().contains(expected), 5000);
        const QByteArray other = expected.startsWith("scan") ? "pair " : "scan on";
        QVERIFY(!bluetoothLog().contains(other));
    }
    g_pData->m_pCamCfg->m_strPrinterType = QStringLiteral("bt");
    g_pData->m_pCamCfg->m_strBtPrinterID.clear();
    openWindow();
}

void TestMainFrame::pressWhileScreenOffOnlyWakes()
{
    Ui_MainDialog* ui = m_dialog->ui();
    ui->stackedWidgetBase->setCurrentIndex(BaseMain);
    ui->stackedWidgetMain->setCurrentIndex(MainWithMenu);
    QSignalSpy clicks(ui->buttonSetup, &QPushButton::clicked);
    // With the flag at 0 the press must be swallowed before the button sees it, so neither the
    // clicked signal nor the page may change.
    g_pData->m_bScreenOn = 0;
    QTest::mouseClick(ui->buttonSetup, Qt::LeftButton);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(ui->stackedWidgetMain->currentIndex(), int(MainWithMenu));
    // The test sets the flag itself, so the second half doesn't depend on what the first press did
    // to it.
    g_pData->m_bScreenOn = 1;
    QTest::mouseClick(ui->buttonSetup, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(ui->stackedWidgetMain->currentIndex(), int(MainNoMenu));
    QCOMPARE(ui->stackedWidgetNoMenu->currentIndex(), int(NoMenuSetup));
    QTest::mouseClick(ui->buttonSetupReturn, Qt::LeftButton);
    QCOMPARE(ui->stackedWidgetMain->currentIndex(), int(MainWithMenu));
}

void TestMainFrame::wakingTapActsOnNothing_data()
{
    QTest::addColumn<QString>("widget");
    QTest::newRow("menu button: no page switch") << "buttonSetup";
    QTest::newRow("name field: no keyboard") << "editName";
    QTest::newRow("birthday field: no digit pad") << "editDate";
}

// A tap on the dark screen only switches it on; the same tap on the lit
// screen acts (the widget is live).
void TestMainFrame::wakingTapActsOnNothing()
{
    QFETCH(QString, widget);
    Ui_MainDialog* ui = m_dialog->ui();
    ui->stackedWidgetBase->setCurrentIndex(BaseMain);
    ui->stackedWidgetMain->setCurrentIndex(MainWithMenu);
    ui->stackedWidgetWithMenu->setCurrentIndex(WithMenuInfoInput);
    ui->editName->setText(QStringLiteral("Please enter your name"));
    ui->editDate->setText(QStringLiteral("Year-Month-Date"));
    auto* target = m_dialog->findChild<QWidget*>(widget);
    QVERIFY(target && target->isVisible());
    // Any box or keyboard that opens is counted and closed.
    int modals = 0;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&modals] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++modals;
            modal->reject();
        }
    });
    closer.start(20);
    const auto state = [ui] {
        return QStringList{QString::number(ui->stackedWidgetMain->currentIndex()), ui->editName->text(),
                           ui->editDate->text()};
    };
    const QStringList before = state();

    g_pData->m_bScreenOn = 0;
    QTest::mouseClick(target, Qt::LeftButton);
    QTest::qWait(100);
    QCOMPARE(int(g_pData->m_bScreenOn), 1);
    QCOMPARE(modals, 0);
    QCOMPARE(state(), before);

    QTest::mouseClick(target, Qt::LeftButton);
    QTRY_VERIFY(modals > 0 || state() != before);
    closer.stop();
    ui->stackedWidgetMain->setCurrentIndex(MainWithMenu);
}

void TestMainFrame::keysNeverCloseTheWindow()
{
    // A plain QDialog is rejected by Escape and can be accepted by Return through a default
    // button. This dialog is the main window, so neither may close it.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_PowerDown, Qt::Key_A}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(m_dialog.get(), &press);
        QApplication::sendEvent(m_dialog.get(), &release);
        // Lets posted events run before the checks, so a close that was merely queued would show
        // up too.
        QApplication::processEvents();
        QVERIFY(m_dialog->isVisible());
        // The result 0 is also QDialog::Rejected, so this line catches an accept, while the
        // visibility check before it catches a reject.
        QCOMPARE(m_dialog->result(), 0);
    }
}

void TestMainFrame::invalidBirthdayIsReportedAndStored()
{
    Ui_MainDialog* ui = m_dialog->ui();
    ui->stackedWidgetBase->setCurrentIndex(BaseMain);
    ui->stackedWidgetWithMenu->setCurrentIndex(WithMenuInfoInput);
    ui->editDate->setText(QStringLiteral("Year-Month-Date"));
    QString padText;
    QString boxText;
    // The handler is set up first because the click on editDate doesn't return until the pad has
    // been closed.
    onModal<NumKeypadDlg>([&](NumKeypadDlg* pad) {
        // Read while the pad is open: by then the form's prompt has to have given way to the empty
        // pattern "____-__-__".
        padText = ui->editDate->text();
        for (QChar digit : QStringLiteral("20230230"))
            pad->findChild<QPushButton*>(QStringLiteral("button") + digit)->click();
        // Set up inside the pad's handler and before Enter, since the message box is a result of
        // that click.
        onModal<MsgDialog>([&](MsgDialog* box) {
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->isVisible())
                    boxText += label->text() + "|";
            visibleButton(box, "OK")->click();
        });
        pad->findChild<QPushButton*>(QStringLiteral("buttonEnter"))->click();
    });
    QTest::mouseClick(ui->editDate, Qt::LeftButton);
    QCOMPARE(padText, QStringLiteral("____-__-__"));
    // The digits 20230230 become 2023-02-30. February 2023 has 28 days, so the text stays in the
    // field as typed while the stored birthday is an invalid date.
    QCOMPARE(ui->editDate->text(), QStringLiteral("2023-02-30"));
    QVERIFY2(boxText.contains("Date is not valid!") && boxText.contains("Error"), qPrintable(boxText));
    QVERIFY(!g_pData->m_dateBirthday.isValid());
    QVERIFY(g_pData->m_dateBirthday.isNull());

    // A real date is stored without a box.
    bool boxShown = false;
    onModal<NumKeypadDlg>([&](NumKeypadDlg* pad) {
        // The date is put straight into the field here, without the digit buttons; Enter takes
        // over what the field holds.
        ui->editDate->setText(QStringLiteral("2019-12-31"));
        pad->findChild<QPushButton*>(QStringLiteral("buttonEnter"))->click();
        onModal<MsgDialog>([&](MsgDialog* box) { boxShown = true; box->close(); }, 500);
    });
    QTest::mouseClick(ui->editDate, Qt::LeftButton);
    // The wait is longer than the 500 passed to onModal. It also keeps boxShown alive while the
    // handler that refers to it may still run.
    QTest::qWait(700);
    QVERIFY(!boxShown);
    QCOMPARE(g_pData->m_dateBirthday, QDate(2019, 12, 31));
}

void TestMainFrame::printerIdIsStoredTrimmed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("bluetooth") << "bt";
    QTest::newRow("cloud") << "network";
}

void TestMainFrame::printerIdIsStoredTrimmed()
{
    QFETCH(QString, kind);
    Ui_MainDialog* ui = m_dialog->ui();
    CamCfg* cfg = g_pData->m_pCamCfg;
    cfg->m_strPrinterType = kind;
    // Both IDs get a known old value, so the checks can show that the one belonging to the other
    // printer type was left alone.
    cfg->m_strBtPrinterID = QStringLiteral("old-bt");
    cfg->m_strNetPrinterID = QStringLiteral("old-net");
    ui->stackedWidgetMain->setCurrentIndex(MainNoMenu);
    ui->stackedWidgetNoMenu->setCurrentIndex(NoMenuMachineID);
    ui->editPrinterID->setText(tr("Please enter printer ID"));
    // This value stays if the keypad never opens, which keeps that case apart from a keypad that
    // opened on an empty field.
    QString openedWith = "<not opened>";
    onModal<KeypadDlg>([&](KeypadDlg* keypad) {
        openedWith = ui->editPrinterID->text();
        // Blanks and tabs at the ends have to go, while the one inside stays: "  PR 0042 \t" is
        // stored as "PR 0042".
        ui->editPrinterID->setText(QStringLiteral("  PR 0042 \t"));
        keypad->findChild<QPushButton*>(QStringLiteral("buttonCloseKeypad"))->click();
    });
    QFile::remove(m_hub.root->path("/bt.log"));
    QTest::mouseClick(ui->editPrinterID, Qt::LeftButton);
    // The prompt text must have been cleared by the time the keypad is up, or it would be mixed
    // with what is typed.
    QCOMPARE(openedWith, QString());
    const bool bt = kind == "bt";
    QCOMPARE(cfg->m_strBtPrinterID, bt ? QStringLiteral("PR 0042") : QStringLiteral("old-bt"));
    QCOMPARE(cfg->m_strNetPrinterID, bt ? QStringLiteral("old-net") : QStringLiteral("PR 0042"));
    // Saved at once, and no bind request made.
    QVERIFY(cfg->readCFG4File().contains("|PR 0042|"));
    // A bind request would reach the log through a separate process, so it gets 300 ms to show up
    // before the log is checked.
    QTest::qWait(300);
    QVERIFY(!bluetoothLog().contains("pair PR"));
    cfg->m_strPrinterType = QStringLiteral("bt");
}

void TestMainFrame::emptiedMailAddressSwitchesReportingOff()
{
    Ui_MainDialog* ui = m_dialog->ui();
    CamCfg* cfg = g_pData->m_pCamCfg;
    // Reporting starts switched on with an address stored, so both changes checked below must come
    // from closing the keypad on an empty field.
    cfg->m_strEmailReporting = QStringLiteral("1");
    cfg->m_strEmailAddress = QStringLiteral("a@example.org");
    ui->stackedWidgetNoMenu->setCurrentIndex(NoMenuParam);
    ui->labelParamEmailAddressValue->setText(QStringLiteral("Please Input Email"));
    QString openedWith = "<not opened>";
    onModal<KeypadDlg>([&](KeypadDlg* keypad) {
        openedWith = ui->labelParamEmailAddressValue->text();
        // The keypad has to be tied to the label that was clicked, as that is where its input
        // belongs.
        QCOMPARE(keypad->m_pObject, static_cast<QObject*>(ui->labelParamEmailAddressValue));
        keypad->findChild<QPushButton*>(QStringLiteral("buttonCloseKeypad"))->click();
    });
    QTest::mouseClick(ui->labelParamEmailAddressValue, Qt::LeftButton);
    QCOMPARE(openedWith, QString());
    QCOMPARE(cfg->m_strEmailAddress, QString());
    QCOMPARE(cfg->m_strEmailReporting, QStringLiteral("0"));
    // With no address stored the label shows its prompt again. The prompt itself must not end up
    // in the settings as an address.
    QCOMPARE(ui->labelParamEmailAddressValue->text(), QStringLiteral("Please Input Email"));
    QVERIFY(cfg->readCFG4File().endsWith("|0|"));

    // A typed address is stored as it stands.
    onModal<KeypadDlg>([&](KeypadDlg* keypad) {
        // Unlike the printer ID, the address is not trimmed: the leading blank is expected in the
        // stored value.
        ui->labelParamEmailAddressValue->setText(QStringLiteral(" b@example.org"));
        keypad->findChild<QPushButton*>(QStringLiteral("buttonCloseKeypad"))->click();
    });
    QTest::mouseClick(ui->labelParamEmailAddressValue, Qt::LeftButton);
    QCOMPARE(cfg->m_strEmailAddress, QStringLiteral(" b@example.org"));
}

void TestMainFrame::powerOffAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("poweredOff");
    QTest::newRow("No: nothing") << "No" << false;
    QTest::newRow("Yes: power-off") << "Yes" << true;
}

void TestMainFrame::powerOffAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, poweredOff);
    Ui_MainDialog* ui = m_dialog->ui();
    ui->stackedWidgetBase->setCurrentIndex(BaseMain);
    ui->stackedWidgetMain->setCurrentIndex(MainWithMenu);
    // Recorded actions add up over the whole run, so the test compares the number before and
    // after: "Yes" has to add one and "No" none.
    const int before = m_hub.root->recordedActions().filter("poweroff").size();
    QString title;
    // The texts are joined without a separator, so the exact match with "Power Off" also shows
    // that no other visible label in the box adds text.
    onModal<MsgDialog>([&](MsgDialog* box) {
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                title += label->text();
        visibleButton(box, answer)->click();
    });
    QTest::mouseClick(ui->buttonReboot, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Power Off"));
    QCOMPARE(m_hub.root->recordedActions().filter("poweroff").size(), before + (poweredOff ? 1 : 0));
}

void TestMainFrame::lowBatteryBoxWaitsForTheTickToReturn()
{
    QTimer* tick = m_dialog->findChild<QTimer*>();
    QSignalSpy ticks(tick, &QTimer::timeout);
    QString boxText;
    int ticksWhileOpen = 0;
    onModal<MsgDialog>([&](MsgDialog* box) {
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->isVisible())
                boxText += label->text() + "|";
        // The tick goes on while the box is open: two of them come, however
        // slowly the machine runs.
        const int before = ticks.count();
        QElapsedTimer waited;
        waited.start();
        while (ticks.count() - before < 2 && waited.elapsed() < 30000)
            QTest::qWait(50);
        ticksWhileOpen = ticks.count() - before;
        visibleButton(box, "OK")->click();
    });
    // Asked for from inside a tick, as the status row does.
    QObject scope;
    bool asked = false;
    bool openedInsideTheTick = false;
    connect(tick, &QTimer::timeout, &scope, [&]() {
        if (asked)
            return;
        asked = true;
        m_dialog->postLowBatteryWarning();
        openedInsideTheTick = QApplication::activeModalWidget() != nullptr;
    });
    tick->start(200);
    QTRY_VERIFY(boxText.contains("20% battery remaining"));
    tick->stop();
    QVERIFY(boxText.contains("Low Battery"));
    QVERIFY(!openedInsideTheTick);
    QVERIFY2(ticksWhileOpen >= 2, qPrintable(QString::number(ticksWhileOpen)));
}

void TestMainFrame::activityInsideTheTimeout_data()
{
    QTest::addColumn<QString>("activity");
    QTest::addColumn<bool>("powerOff");
    QTest::newRow("none") << "none" << true;
    QTest::newRow("press") << "press" << false;
    QTest::newRow("power key") << "power key" << false;
    QTest::newRow("press before the clock is synced") << "unsynced press" << true;
    QTest::newRow("press that wakes the dark screen") << "waking press" << false;
    QTest::newRow("power key that wakes the dark screen") << "waking power key" << false;
}

// Power-off after 1 minute; the activity comes 50 s after the last one, the
// check 61 s after it.
void TestMainFrame::activityInsideTheTimeout()
{
    QFETCH(QString, activity);
    QFETCH(bool, powerOff);
    waitForCaptureIdle();
    g_pData->m_nClockScreen = -1;
    g_pData->m_nClockShutdown = 1;
    g_pData->m_bTimeSynced = true;
    g_now += 100000;
    QTest::mouseClick(m_dialog->ui()->labelTime, Qt::LeftButton);
    g_now += 50;
    if (activity.startsWith("waking ")) {
        g_pData->m_bScreenOn = 0;
        activity.remove(0, 7);
    }
    if (activity == "press") {
        QTest::mouseClick(m_dialog->ui()->labelTime, Qt::LeftButton);
    } else if (activity == "power key") {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PowerDown, Qt::NoModifier);
        QApplication::sendEvent(m_dialog.get(), &key);
    } else if (activity == "unsynced press") {
        g_pData->m_bTimeSynced = false;
        QTest::mouseClick(m_dialog->ui()->labelTime, Qt::LeftButton);
        g_pData->m_bTimeSynced = true;
    }
    QCOMPARE(int(g_pData->m_bScreenOn), 1);
    g_now += 11;
    const int before = m_hub.root->recordedActions().filter("poweroff").size();
    m_dialog->timerShutdown();
    QCOMPARE(m_hub.root->recordedActions().filter("poweroff").size(), before + (powerOff ? 1 : 0));
}

// The window and its workers end while the test's log is still there.
void TestMainFrame::cleanupTestCase()
{
    waitForCaptureIdle();
    m_dialog.reset();
}

void TestMainFrame::idleTimeouts_data()
{
    QTest::addColumn<int>("screenMinutes");
    QTest::addColumn<int>("shutdownMinutes");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<int>("captureState");
    QTest::addColumn<int>("screenOn");
    QTest::addColumn<int>("idleSeconds");
    QTest::addColumn<bool>("powerOff");
    QTest::addColumn<bool>("screenOff");
    // The limit has to be exceeded, not just reached: 1 minute is 60 s, so 60 does nothing and 61
    // acts. The rows with 5 minutes test the same edge at 300 and 301.
    QTest::newRow("exactly 60 s: nothing") << 1 << 1 << true << int(CaptureIdle) << 1 << 60 << false << false;
    QTest::newRow("61 s: power-off wins over screen-off")
        << 1 << 1 << true << int(CaptureIdle) << 1 << 61 << true << false;
    QTest::newRow("screen only, 61 s: screen off") << 1 << -1 << true << int(CaptureIdle) << 1 << 61 << false << true;
    // The screen timeout is long past, but the screen is off already, so it must not be switched
    // off a second time.
    QTest::newRow("screen already off: no second switch")
        << 1 << -1 << true << int(CaptureIdle) << 0 << 500 << false << false;
    QTest::newRow("screen off: power-off still follows")
        << 1 << 5 << true << int(CaptureIdle) << 0 << 301 << true << false;
    QTest::newRow("screen never, power 5, 300 s: nothing")
        << -1 << 5 << true << int(CaptureIdle) << 1 << 300 << false << false;
    QTest::newRow("screen never, power 5, 301 s: power-off")
        << -1 << 5 << true << int(CaptureIdle) << 1 << 301 << true << false;
    // INT_MAX minutes times 60 does not fit in 32 bits and would wrap to -60, a limit that any
    // idle time exceeds. The seconds have to be worked out in a wider type.
    QTest::newRow("huge minutes from the file: no wrap, nothing")
        << INT_MAX << INT_MAX << true << int(CaptureIdle) << 1 << 5000 << false << false;
    // Taken literally, -5 minutes would be a limit of -300 s and already exceeded. Negative values
    // therefore have to mean "never", not just -1.
    QTest::newRow("negative minutes other than -1: never")
        << -5 << -30 << true << int(CaptureIdle) << 1 << 5000 << false << false;
    QTest::newRow("clock not synced: nothing") << 1 << 1 << false << int(CaptureIdle) << 1 << 5000 << false << false;
    // Both a recording and the stage after it hold off the timeouts, however long ago the last
    // activity was.
    QTest::newRow("uploading: nothing") << 1 << 1 << true << int(CaptureDone) << 1 << 5000 << false << false;
    QTest::newRow("recording: nothing") << 1 << 1 << true << int(CaptureRecording) << 1 << 5000 << false << false;
}

void TestMainFrame::idleTimeouts()
{
    QFETCH(int, screenMinutes);
    QFETCH(int, shutdownMinutes);
    QFETCH(bool, synced);
    QFETCH(int, captureState);
    QFETCH(int, screenOn);
    QFETCH(int, idleSeconds);
    QFETCH(bool, powerOff);
    QFETCH(bool, screenOff);
    waitForCaptureIdle();

    // The last activity: a press at t0 while the clock is synced.
    g_pData->m_bTimeSynced = true;
    g_pData->m_bScreenOn = 1;
    g_now += 100000;
    QTest::mousePress(m_dialog->ui()->labelTime, Qt::LeftButton);
    QTest::mouseRelease(m_dialog->ui()->labelTime, Qt::LeftButton);

    g_pData->m_nClockScreen = screenMinutes;
    g_pData->m_nClockShutdown = shutdownMinutes;
    g_pData->m_bTimeSynced = synced;
    g_pData->m_bScreenOn = screenOn;
    g_now += idleSeconds;
    const int before = m_hub.root->recordedActions().filter("poweroff").size();
    MessageCapture capture;
    g_tickCaptureState = captureState;
    MainDialog::setCaptureState(tickCaptureState);
    m_dialog->timerShutdown();
    MainDialog::setCaptureState(nullptr);
    QCOMPARE(MessageCapture::lines().filter(QRegularExpression("^shutdown ")).size(), powerOff ? 1 : 0);
    QCOMPARE(m_hub.root->recordedActions().filter("poweroff").size(), before + (powerOff ? 1 : 0));
    QCOMPARE(MessageCapture::lines().filter(QRegularExpression("^screenOff ")).size(), screenOff ? 1 : 0);
    if (powerOff)
        QVERIFY(MessageCapture::lines().contains(
            QStringLiteral("shutdown %1 %2 %3").arg(idleSeconds).arg(g_now - idleSeconds).arg(shutdownMinutes)));
    g_pData->m_bScreenOn = 1;
}

QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
