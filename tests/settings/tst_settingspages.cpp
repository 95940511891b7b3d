#include "core/application.h"
#include "core/camcfg.h"
#include "core/common.h"
#include "core/devicesettings.h"
#include "dialogs/btlistdlg.h"
#include "dialogs/keypaddlg.h"
#include "dialogs/msgdialog.h"
#include "dialogs/timedlg.h"
#include "dialogs/wifipwddlg.h"
#include "dialogs/zonedlg.h"
#include "mainwindow/maindialog.h"
#include "mainwindow/mainpages.h"
#include "mainwindow/serviceaccesscode.h"
#include "report/btprintermanager.h"
#include "tests/mainwindow/hub.h"
#include "tests/network/wifistandin.h"
#include "ui_maindialog.h"

#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace MainPages;

namespace {

// Texts of a box's visible labels, joined by "|".
QString labelTexts(QWidget* box)
{
    // Hidden labels are skipped so that the result holds just what a user could read. The low
    // battery box, for example, gives "Low Battery|20% battery remaining". A text may itself
    // contain "|", so compare the result as a whole and do not split it.
    QStringList texts;
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    return texts.join(QLatin1Char('|'));
}

QStringList visibleButtons(QWidget* box)
{
    // Buttons come in the order findChildren meets them, so the expected strings depend on the
    // child order in the box: the restore box gives "Yes,No".
    QStringList texts;
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->isVisible() && !b->text().isEmpty())
            texts << b->text();
    return texts;
}

// The next message box: its texts go to seen ("labels / buttons"), then the
// button with that text is tapped (none: the box is closed unanswered).
void answerBox(const QString& button, QString* seen)
{
    // The handler runs after this function has returned. It therefore holds its own copy of the
    // button text, while the string behind seen belongs to the caller and must live until the box
    // has been answered. The texts are read before the tap, while the labels still count as
    // visible.
    onModal<MsgDialog>([button, seen](MsgDialog* box) {
        if (seen)
            *seen = labelTexts(box) + " / " + visibleButtons(box).join(QLatin1Char(','));
        if (QPushButton* b = visibleButton(box, button))
            b->click();
        else
            box->reject();
    });
}

// Answers the next dialog of type T by tapping the child button with that object name. A name that
// no child has, such as "none", closes the dialog by reject(), which is how a row plays a user who
// leaves without choosing.
template <class T>
void clickIn(const QString& name)
{
    // The keyword template is needed before findChild because the type of dialog depends on T.
    onModal<T>([name](T* dialog) {
        if (QPushButton* b = dialog->template findChild<QPushButton*>(name))
            b->click();
        else
            dialog->reject();
    });
}

// A missing resource loads as a null pixmap, and two null images compare equal. The null test on
// the shown pixmap keeps an empty label from matching such a resource.
bool sameImage(const QPixmap& shown, const QString& resource)
{
    return !shown.isNull() && shown.toImage() == QPixmap(resource).toImage();
}

// QIcon offers no comparison of its content, so both icons are rendered at the same size and their
// pixels are compared.
bool iconIs(QPushButton* button, const QString& resource)
{
    return button->icon().pixmap(50, 50).toImage() == QIcon(resource).pixmap(50, 50).toImage();
}

} // namespace

class TestSettingsPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startUpScanResultIsKept();
    void statusRowRefreshesOnlyOnTheMainPage();
    void lowBatteryBoxOnceAndTheTickGoesOn();
    void chargingAnimation();
    void settingsLine_data();
    void settingsLine();
    void typedValuesThatWouldBreakTheLine_data();
    void typedValuesThatWouldBreakTheLine();
    void referralPageFollowsTheCriterion();
    void languageSwitchRetranslatesAndKeepsTheCriterion();
    void mailPlaceholderInTheLanguage_data();
    void mailPlaceholderInTheLanguage();
    void calibrationStepsStayInRange_data();
    void calibrationStepsStayInRange();
    void factoryResetKeepsTheCalibration_data();
    void factoryResetKeepsTheCalibration();
    void wifiTableFromTheScan();
    void wifiRowTaps_data();
    void wifiRowTaps();
    void machineIdPage();
    void choosingAPrinterAsksForABind_data();
    void choosingAPrinterAsksForABind();

private:
    void showSettingsMenu();
    void perform(const QString& action);
    QString savedEntry(int pos) const;
    // Removing the file lets savedEntry() tell "not written" from "written with the same value".
    // Without it, a row that expects no save would read the line an earlier row left behind.
    void clearSavedLine() { QFile::remove(m_hub.root->path("/root/CAMCFG/config.txt")); }
    void setBattery(int capacity, bool usb);
    void refreshStatusRow();
    void resetWifi();
    int wifiRow(const QString& ssid) const;
    Ui_MainDialog* ui() const { return m_dialog->ui(); }

    MainWindowHub m_hub;
    std::unique_ptr<WifiStandin> m_wifi;
    std::unique_ptr<MainDialog> m_dialog;
    // Taken in initTestCase() before the start-up scan can have reported, and checked by the first
    // test; by then the live widget may already have changed.
    bool m_choiceHiddenAtStart = false;
};

void TestSettingsPages::initTestCase()
{
    // The hub, the networks, the printers and the battery files must all be in place before the
    // dialog is constructed, since it starts reading and scanning at once.
    m_hub.start();
    m_wifi = std::make_unique<WifiStandin>(*m_hub.root);
    resetWifi();
    // Two printers answer every scan.
    m_hub.root->write("/standin/bluetooth.json",
                      R"({"scan": [["new", "66:11:22:33:44:55", "BT-Printer"], ["chg", "66:11:22:33:44:55", -58],
                                   ["new", "66:11:22:33:44:77", "Label-Printer"]]})");
    setBattery(90, false);
    // Stored kind "bt" without a printer: the window scans at start-up.
    m_dialog = std::make_unique<MainDialog>(nullptr);
    // With the dialog's timer stopped, ticks come only from the tests' own calls to
    // timerPageMain() and timerPageWifi(). The exact tick counts below (7 and 27) rely on this.
    m_dialog->findChild<QTimer*>()->stop();
    m_dialog->pageMachineIDShow();
    m_choiceHiddenAtStart = ui()->buttonPrinterSelect->isHidden();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    // Start-up work has to settle before the first test, so the wait allows up to 20 seconds for
    // the capture state to become idle.
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nCaptureState == CaptureIdle, 20000);
}

void TestSettingsPages::showSettingsMenu()
{
    // Going to the main page first gives every caller the same starting point, whichever page the
    // previous test ended on. click() works on a button that is not visible as long as it is
    // enabled, so tests can also tap buttons of pages that are not in front.
    ui()->stackedWidgetBase->setCurrentIndex(BaseMain);
    ui()->buttonSetup->click();
    QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuSetup));
}

QString TestSettingsPages::savedEntry(int pos) const
{
    // A missing file gives the marker whatever the position, so one call is enough to show that no
    // part of the line was saved.
    if (!QFile::exists(m_hub.root->path("/root/CAMCFG/config.txt")))
        return QStringLiteral("<not saved>");
    // As the next start reads it.
    CamCfg next;
    // The order matters: the directory tells where to read, the text read becomes the current
    // line, and parsing splits it into the entries. A separate CamCfg is used so that the running
    // program's settings stay untouched. The entry is returned by value because next ends with
    // this function.
    next.m_strAppDir = m_hub.root->path("/root");
    next.m_strCurrentCFG = next.readCFG4File();
    next.parseCurrentCFG();
    return *next.entry(pos);
}

// Writes the two power supply files that the status row reads at its next refresh. The levels
// noted beside the calls are 10 above the capacity written: 21 is noted as 31, 9 as 19 and 75 as
// 85.
void TestSettingsPages::setBattery(int capacity, bool usb)
{
    m_hub.root->write("/sys/class/power_supply/battery/capacity", QByteArray::number(capacity) + "\n");
    m_hub.root->write("/sys/class/power_supply/usb/present", usb ? "1\n" : "0\n");
}

void TestSettingsPages::refreshStatusRow()
{
    // The row refreshes on every seventh tick on the main page, so seven calls give exactly one
    // refresh, provided the counter stood at a multiple of seven. Tests that tick the main page
    // must therefore do so in whole sevens, or later refreshes shift.
    for (int tick = 0; tick < 7; ++tick)
        m_dialog->timerPageMain();
}

// Tick steps before any other test ticks: the counter starts at 0.
void TestSettingsPages::statusRowRefreshesOnlyOnTheMainPage()
{
    g_pData->m_bTimeSynced = true;
    g_pData->m_strTimeZone = QStringLiteral("0");
    ui()->labelTime->setText(QStringLiteral("unset"));
    ui()->labelBattery->clear();
    ui()->stackedWidgetBase->setCurrentIndex(BaseWifi);
    // Ticks on another page must not count. In groups of seven, 20 ticks would leave 6 over, and
    // the first tick on the main page would already refresh; the loop below shows that six more
    // ticks still change nothing.
    for (int tick = 0; tick < 20; ++tick)
        m_dialog->timerPageMain();
    QCOMPARE(ui()->labelTime->text(), QStringLiteral("unset"));

    ui()->stackedWidgetBase->setCurrentIndex(BaseMain);
    // Six ticks leave the text alone and the seventh, after the loop, refreshes it. Together they
    // make one full group, which leaves the counter where refreshStatusRow() needs it.
    for (int tick = 1; tick <= 6; ++tick) {
        m_dialog->timerPageMain();
        QCOMPARE(ui()->labelTime->text(), QStringLiteral("unset"));
    }
    m_dialog->timerPageMain();
    const QString expected = g_pData->getLocalTime().toString("yyyy-MM-dd hh:mm");
    QCOMPARE(ui()->labelTime->text(), expected);
    QCOMPARE(ui()->labelTimeZoneTimeValue->text(), expected);
    QVERIFY(sameImage(ui()->labelBattery->pixmap(Qt::ReturnByValue), ":/png/history/battery@2x.png"));

    // Before the clock is synced the time keeps its text; the battery still refreshes.
    g_pData->m_bTimeSynced = false;
    // The marker text can only survive if the refresh leaves the time alone, while the new battery
    // level proves that a refresh did take place.
    ui()->labelTime->setText(QStringLiteral("unset"));
    setBattery(45, false);
    refreshStatusRow();
    QCOMPARE(ui()->labelTime->text(), QStringLiteral("unset"));
    QVERIFY(sameImage(ui()->labelBattery->pixmap(Qt::ReturnByValue), ":/png/history/battery4@2x.png"));
}

void TestSettingsPages::lowBatteryBoxOnceAndTheTickGoesOn()
{
    ui()->stackedWidgetBase->setCurrentIndex(BaseMain);
    // The level must first be seen above the limit, then below it: the box belongs to the fall
    // from 31 to 19. Starting low would not show that crossing.
    setBattery(21, false);  // 31: the warning is armed
    refreshStatusRow();
    setBattery(9, false);   // 19
    QString seen;
    bool secondBox = false;
    // The handler captures the locals by reference, which works because this function waits below
    // until the box has been answered.
    onModal<MsgDialog>([&](MsgDialog* box) {
        seen = labelTexts(box);
        // Refreshes while the box is open open no second one.
        refreshStatusRow();
        QTest::qWait(300);
        // If a second box had opened, it would be the active modal widget in place of this one.
        // The 300 ms before this line give a delayed box time to appear.
        secondBox = QApplication::activeModalWidget() != box;
        visibleButton(box, "OK")->click();
    });
    refreshStatusRow();
    // The refresh returned before the box opened.
    QVERIFY(seen.isEmpty());
    // The box opens from the event loop, so the test has to wait for it. The handler runs inside
    // that wait and finishes before the comparison is tried again, so secondBox is final in the
    // next check.
    QTRY_COMPARE(seen, QStringLiteral("Low Battery|20% battery remaining"));
    QVERIFY(!secondBox);
    QVERIFY(sameImage(ui()->labelBattery->pixmap(Qt::ReturnByValue), ":/png/history/battery0@2x.png"));
    // Staying low shows no more boxes.
    refreshStatusRow();
    QTest::qWait(300);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestSettingsPages::chargingAnimation()
{
    ui()->stackedWidgetBase->setCurrentIndex(BaseMain);
    // While charging at 85 the row alternates between the picture for the level and the full one,
    // one step per refresh.
    setBattery(75, true);  // 85
    QStringList shown;
    for (int refresh = 0; refresh < 4; ++refresh) {
        refreshStatusRow();
        const QPixmap p = ui()->labelBattery->pixmap(Qt::ReturnByValue);
        shown << (sameImage(p, ":/png/history/battery8@2x.png") ? "4"
                  : sameImage(p, ":/png/history/battery@2x.png") ? "5" : "other");
    }
    // Where the animation stands at the first refresh depends on the ticks before, so both phases
    // are accepted. Two equal pictures in a row, or any other picture, fail and are listed in the
    // message.
    QVERIFY2(shown == QStringList({"5", "4", "5", "4"}) || shown == QStringList({"4", "5", "4", "5"}),
             qPrintable(shown.join(',')));
    // Unplugs the charger again, so that later refreshes show a steady picture.
    setBattery(90, false);
}

// Each settings action, the position of the settings line it changes and the
// value the next start reads there ("<not saved>": the line was not written).
void TestSettingsPages::settingsLine_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("shown");
    QTest::newRow("screen time-out 5 minutes") << "screen 5" << 8 << "5" << "labelClockScreenValue" << "5 Minutes";
    // Depends on the row before it: "5 Minutes" is the choice made there, and closing the picker
    // must leave it standing.
    QTest::newRow("screen picker closed: nothing") << "screen closed" << 8 << "<not saved>"
                                                   << "labelClockScreenValue" << "5 Minutes";
    QTest::newRow("power-off never") << "power never" << 9 << "-1" << "labelClockShutdownValue" << "Never";
    QTest::newRow("zone 5.5") << "zone 5.5" << 7 << "5.5" << "labelTimeZoneZoneValue"
                              << "UTC+5.5: Indian Standard Time";
    QTest::newRow("region India") << "region India" << 11 << "1" << "" << "";
    // Also depends on its predecessor, which set the region to India. Choosing the same region
    // again must not write the line.
    QTest::newRow("region already set: nothing") << "region India again" << 11 << "<not saved>" << "" << "";
    // A stored "2" is displayed as off, and one tap turns it into "0", which is still off. From
    // "0" the tap gives "1", which is on.
    QTest::newRow("report mail 2: off") << "report mail from 2" << 19 << "0" << "" << "";
    QTest::newRow("report mail then on") << "report mail from 0" << 19 << "1" << "" << "";
    QTest::newRow("pitch minus from 0") << "pitch minus" << 17 << "-1" << "valueParamPitch" << "-1";
    QTest::newRow("distance plus from 0") << "distance plus" << 18 << "1" << "valueParamDistance" << "1";
    QTest::newRow("criterion Matta") << "criterion Matta" << 10 << "1" << "labelReferral" << "Matta";
    QTest::newRow("printer kind toggled") << "printer kind" << 13 << "network" << "buttonPrintPrompt"
                                          << "WiFi Printer";
    QTest::newRow("printer ID typed") << "printer id" << 14 << "PR-7" << "editPrinterID" << "PR-7";
    QTest::newRow("mail address typed") << "mail address" << 20 << "op@x.org" << "labelParamEmailAddressValue"
                                        << "op@x.org";
}

// Plays one row's action from the settings menu. Where the result depends on the value before the
// tap, that value is set here first, so the row does not rely on what earlier tests stored.
void TestSettingsPages::perform(const QString& action)
{
    CamCfg* cfg = g_pData->m_pCamCfg;
    showSettingsMenu();
    if (action.startsWith("screen")) {
        ui()->buttonSleepTime_2->click();
        QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuSleepTime));
        // "none" matches no button, so the picker is closed without a choice.
        clickIn<TimeDlg>(action == "screen 5" ? "button5M" : "none");
        ui()->buttonClockScreen->click();
    } else if (action == "power never") {
        ui()->buttonSleepTime->click();
        clickIn<TimeDlg>("buttonNever");
        ui()->buttonClockShutdown->click();
    } else if (action == "zone 5.5") {
        ui()->buttonZone->click();
        QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuTimeZone));
        clickIn<ZoneDlg>("buttonZone24");
        ui()->buttonTimeZone->click();
    } else if (action.startsWith("region India")) {
        // The first India row starts from the US so that the tap is a real change. The second
        // leaves the region alone, and the tick on the page is checked before the tap to prove
        // which case is being played.
        if (action == "region India")
            g_pData->m_nRegion = RegionUS;
        ui()->buttonCountry->click();
        QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuCountry));
        QVERIFY(iconIs(action == "region India" ? ui()->buttonSelectUS : ui()->buttonSelectIndia, ":/pic/checkon.jpg"));
        ui()->buttonSelectIndia2->click();
        QCOMPARE(g_pData->m_nRegion, int(RegionIndia));
        QVERIFY(iconIs(ui()->buttonSelectIndia, ":/pic/checkon.jpg"));
        QVERIFY(iconIs(ui()->buttonSelectUS, ":/pic/checkoff.jpg"));
    } else if (action.startsWith("report mail")) {
        // Set before the page is opened, because the page takes its tick mark from the setting
        // when it is shown.
        cfg->m_strEmailReporting = action.endsWith("2") ? "2" : "0";
        ui()->buttonParam->click();
        QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuParam));
        QVERIFY(iconIs(ui()->buttonParamEmailReporting, ":/pic/checkoff.jpg"));
        ui()->buttonParamEmailReporting->click();
        QVERIFY(iconIs(ui()->buttonParamEmailReporting,
                       action.endsWith("2") ? ":/pic/checkoff.jpg" : ":/pic/checkon.jpg"));
    } else if (action == "pitch minus" || action == "distance plus") {
        // The offset in use and its text in the settings are two separate copies, and both start
        // at 0 here. One step then gives exactly 1 or -1 in the saved line and in the calibration
        // file.
        g_pData->m_nPitchOffset = 0;
        g_pData->m_nDistanceOffset = 0;
        cfg->m_strPitchOffset = cfg->m_strDistanceOffset = "0";
        ui()->buttonParam_2->click();
        (action == "pitch minus" ? ui()->buttonParamPitchSub : ui()->buttonParamDistancePlus)->click();
        // The calibration file holds "distance,pitch".
        QCOMPARE(m_hub.root->read("/root/CAMCFG/sensor_calibration.txt").trimmed(),
                 QByteArray(action == "pitch minus" ? "0,-1" : "1,0"));
    } else if (action == "criterion Matta") {
        ui()->buttonReferral->click();
        ui()->buttonArnoldMatta->click();
        QCOMPARE(ui()->stackedWidgetReferral->currentIndex(), int(ReferralPageMatta));
        QCOMPARE(g_pData->m_nReferral, int(ReferralMatta));
        QVERIFY(sameImage(ui()->labelReferralIndex->pixmap(Qt::ReturnByValue), ":/png/history/2@2x.png"));
    } else if (action == "printer kind") {
        cfg->m_strPrinterType = "bt";
        ui()->buttonMachineID->click();
        ui()->buttonPrintPrompt->click();
    } else if (action == "printer id") {
        cfg->m_strPrinterType = "bt";
        ui()->buttonMachineID->click();
        // The text is put into the field while the keypad is open, in place of typing key by key.
        // Closing the keypad is the step that takes the value over, so the field must be filled
        // before the tap.
        onModal<KeypadDlg>([this](KeypadDlg* keypad) {
            ui()->editPrinterID->setText("PR-7");
            keypad->findChild<QPushButton*>("buttonCloseKeypad")->click();
        });
        QTest::mouseClick(ui()->editPrinterID, Qt::LeftButton);
    } else if (action == "mail address") {
        ui()->buttonParam->click();
        onModal<KeypadDlg>([this](KeypadDlg* keypad) {
            ui()->labelParamEmailAddressValue->setText("op@x.org");
            keypad->findChild<QPushButton*>("buttonCloseKeypad")->click();
        });
        QTest::mouseClick(ui()->labelParamEmailAddressValue, Qt::LeftButton);
    }
}

void TestSettingsPages::settingsLine()
{
    QFETCH(QString, action);
    QFETCH(int, pos);
    QFETCH(QString, value);
    QFETCH(QString, widget);
    QFETCH(QString, shown);
    clearSavedLine();
    // Copied before the action, because entry() gives a pointer to the live value. Rows that
    // expect no save compare against this copy.
    const QString before = *g_pData->m_pCamCfg->entry(pos);
    perform(action);
    QCOMPARE(savedEntry(pos), value);
    // The running program holds what the next start reads.
    QCOMPARE(*g_pData->m_pCamCfg->entry(pos), value == "<not saved>" ? before : value);
    // Read through the "text" property because the named widgets are of different classes: labels,
    // buttons and an input field.
    if (!widget.isEmpty())
        QCOMPARE(m_dialog->findChild<QObject*>(widget)->property("text").toString(), shown);
}

void TestSettingsPages::typedValuesThatWouldBreakTheLine_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // "|" separates the entries of the saved line. "PR|7" would be read back as "PR" at position
    // 14 and "7" at 15, and every later entry would move up by one, the mail address from 20 to
    // 21.
    QTest::newRow("printer ID with |") << "printer" << "PR|7";
    // Built from parts because a NUL inside a literal would end the text there and leave just
    // "PR".
    QTest::newRow("printer ID with NUL") << "printer" << QString("PR") + QChar(0) + "7";
    QTest::newRow("mail address with CR LF") << "mail" << "op@x.org\r\nbcc@y.org";
    QTest::newRow("mail address ending in LF") << "mail" << "op@x.org\n";
    QTest::newRow("mail address with |") << "mail" << "op|x@y.org";
}

void TestSettingsPages::typedValuesThatWouldBreakTheLine()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    CamCfg* cfg = g_pData->m_pCamCfg;
    // Known old values are stored first, so the checks can show both that the setting was kept and
    // that the field went back to it.
    cfg->m_strPrinterType = "bt";
    cfg->m_strBtPrinterID = "AA:BB:CC:DD:EE:FF";
    cfg->m_strEmailAddress = "old@x.org";
    clearSavedLine();
    const bool printer = field == "printer";
    QWidget* target = printer ? static_cast<QWidget*>(ui()->editPrinterID) : ui()->labelParamEmailAddressValue;
    showSettingsMenu();
    (printer ? ui()->buttonMachineID : ui()->buttonParam)->click();
    QString seen;
    onModal<KeypadDlg>([&](KeypadDlg* keypad) {
        // The message box may open while the keypad's close button is still being handled. Its
        // answer is therefore arranged inside this handler, before the tap.
        target->setProperty("text", typed);
        answerBox("OK", &seen);
        keypad->findChild<QPushButton*>("buttonCloseKeypad")->click();
    });
    QTest::mouseClick(target, Qt::LeftButton);
    // The "|" in quotes belongs to the message itself; the first one is the separator added by
    // labelTexts().
    QCOMPARE(seen, QStringLiteral("Not Saved|The text may not contain \"|\" or a line break. / OK"));
    // Position 14 serves the mail rows too: the file was removed above, so any position reads
    // "<not saved>" as long as nothing was written.
    QCOMPARE(savedEntry(14), QStringLiteral("<not saved>"));
    QCOMPARE(cfg->m_strBtPrinterID, QStringLiteral("AA:BB:CC:DD:EE:FF"));
    QCOMPARE(cfg->m_strEmailAddress, QStringLiteral("old@x.org"));
    QCOMPARE(target->property("text").toString(), printer ? "AA:BB:CC:DD:EE:FF" : "old@x.org");
}

void TestSettingsPages::referralPageFollowsTheCriterion()
{
    showSettingsMenu();
    ui()->buttonMattaArthur2->click();
    QCOMPARE(ui()->labelReferral->text(), QStringLiteral("Arthur2"));
    // A stored code outside the list: the Arthur2 page, the status row as it was.
    g_pData->m_nReferral = 5;
    ui()->labelReferral->setText("as it was");
    // The page and the label are set to something other than the expected result, so the checks
    // can tell "changed to Arthur2" and "left alone" from a leftover state.
    ui()->stackedWidgetReferral->setCurrentIndex(ReferralPageMatta);
    ui()->buttonReferral_2->click();
    QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuReferral));
    QCOMPARE(ui()->stackedWidgetReferral->currentIndex(), int(ReferralPageArthur2));
    m_dialog->labelReferralInit();
    QCOMPARE(ui()->labelReferral->text(), QStringLiteral("as it was"));
    // Choosing a criterion repairs it.
    clearSavedLine();
    ui()->buttonArthur2Arnold->click();
    QCOMPARE(ui()->stackedWidgetReferral->currentIndex(), int(ReferralPageArnold));
    QCOMPARE(ui()->labelReferral->text(), QStringLiteral("Arnold"));
    QCOMPARE(savedEntry(10), QStringLiteral("0"));
    ui()->buttonReferralReturn->click();
    QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuSetup));
}

void TestSettingsPages::languageSwitchRetranslatesAndKeepsTheCriterion()
{
    // Chooses Matta first, a criterion other than the default Arnold, so that a retranslation
    // which puts the designer's or default text back into the status row would be noticed.
    showSettingsMenu();
    ui()->buttonReferral->click();
    ui()->buttonArnoldMatta->click();
    ui()->buttonParamReturn->click();
    ui()->buttonCountry_2->click();

    clearSavedLine();
    ui()->buttonSelectChinese->click();
    // The language is saved under its English name, whatever language the program is showing.
    QCOMPARE(savedEntry(12), QStringLiteral("Chinese"));
    QCOMPARE(ui()->labelMachineIDModel->text(), QString::fromUtf8("产品型号： 7T-Q52"));
    // Asks the application's translator directly. This shows that the new translator is installed,
    // and not just that the visible labels were rewritten.
    QCOMPARE(QCoreApplication::translate("MainDialog", "Yes"), QString::fromUtf8("确认"));
    QCOMPARE(ui()->labelReferral->text(), QStringLiteral("Matta"));
    QVERIFY(iconIs(ui()->buttonSelectChinese2, ":/pic/checkon.jpg"));
    QVERIFY(iconIs(ui()->buttonSelectEnglish2, ":/pic/checkoff.jpg"));
    QCOMPARE(ui()->buttonSelectEnglish->text(), QStringLiteral("English"));

    // The language already set: still reinstalled, saved and retranslated.
    clearSavedLine();
    // The label already holds the right Chinese text, so it is overwritten first. Its return
    // proves that a second retranslation took place.
    ui()->labelMachineIDModel->setText("run-time text");
    ui()->buttonSelectChinese2->click();
    QCOMPARE(savedEntry(12), QStringLiteral("Chinese"));
    QCOMPARE(ui()->labelMachineIDModel->text(), QString::fromUtf8("产品型号： 7T-Q52"));

    ui()->buttonSelectSpanish2->click();
    QCOMPARE(ui()->labelMachineIDModel->text(), QStringLiteral("Modelo: 7T-Q52"));
    ui()->buttonSelectEnglish2->click();
    QCOMPARE(savedEntry(12), QStringLiteral("English"));
    QCOMPARE(ui()->labelMachineIDModel->text(), QStringLiteral("Product Model: 7T-Q52"));
    QCOMPARE(QCoreApplication::translate("MainDialog", "Yes"), QStringLiteral("Yes"));
    QCOMPARE(ui()->labelReferral->text(), QStringLiteral("Matta"));
    // The page shows the stored language when opened again.
    ui()->buttonCountryReturn->click();
    ui()->buttonCountry->click();
    QVERIFY(iconIs(ui()->buttonSelectEnglish2, ":/pic/checkon.jpg"));
}

void TestSettingsPages::mailPlaceholderInTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // The settings hold the English placeholder whatever the language, and the page translates it
    // when showing it. An empty entry is shown in the same way, while a real address must come
    // through unchanged.
    QTest::newRow("zh: stored default") << "Chinese" << "Please Input Email" << QString::fromUtf8("请输入邮箱");
    QTest::newRow("zh: empty") << "Chinese" << "" << QString::fromUtf8("请输入邮箱");
    QTest::newRow("es: stored default") << "Spanish" << "Please Input Email" << "Escriba el correo";
    QTest::newRow("en: stored default") << "English" << "Please Input Email" << "Please Input Email";
    QTest::newRow("zh: a typed address as typed") << "Chinese" << "op@x.org" << "op@x.org";
}

void TestSettingsPages::mailPlaceholderInTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    g_pData->m_pCamCfg->m_strEmailAddress = stored;
    showSettingsMenu();
    ui()->buttonCountry_2->click();
    // The button is found by its name, built from the language column: "Chinese" gives
    // buttonSelectChinese.
    m_dialog->findChild<QPushButton*>("buttonSelect" + language)->click();
    ui()->buttonCountryReturn->click();
    ui()->buttonParam->click();
    // The text is kept and compared only at the very end. A failed comparison returns from the
    // function, and by then the program is back in English for the rows and tests that follow.
    const QString text = ui()->labelParamEmailAddressValue->text();
    ui()->buttonParamReturn->click();
    ui()->buttonCountry_2->click();
    ui()->buttonSelectEnglish->click();
    ui()->buttonCountryReturn->click();
    QCOMPARE(text, shown);
}

void TestSettingsPages::calibrationStepsStayInRange_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Pitch runs from -180 to 180 and distance from -10000 to 10000. The first row shows that the
    // last step up to the limit still counts; the others start on a limit and must stay there.
    QTest::newRow("pitch plus from 179") << "buttonParamPitchPlus" << 179 << 180;
    QTest::newRow("pitch plus from 180 stays") << "buttonParamPitchPlus" << 180 << 180;
    QTest::newRow("pitch minus from -180 stays") << "buttonParamPitchSub" << -180 << -180;
    QTest::newRow("distance plus from 10000 stays") << "buttonParamDistancePlus" << 10000 << 10000;
    QTest::newRow("distance minus from -10000 stays") << "buttonParamDistanceSub" << -10000 << -10000;
}

// A step at the end of the range keeps the offset there: the session runs
// with the value that the next start reads back.
void TestSettingsPages::calibrationStepsStayInRange()
{
    QFETCH(QString, button);
    QFETCH(int, from);
    QFETCH(int, to);
    const bool pitch = button.startsWith("buttonParamPitch");
    CamCfg* cfg = g_pData->m_pCamCfg;
    // Only the offset under test gets the start value and the other stays 0. The settings texts
    // are set to match, since a step has to keep both copies equal.
    g_pData->m_nPitchOffset = pitch ? from : 0;
    g_pData->m_nDistanceOffset = pitch ? 0 : from;
    cfg->m_strPitchOffset = QString::number(g_pData->m_nPitchOffset.load());
    cfg->m_strDistanceOffset = QString::number(g_pData->m_nDistanceOffset.load());
    showSettingsMenu();
    ui()->buttonParam_2->click();
    m_dialog->findChild<QPushButton*>(button)->click();
    QCOMPARE((pitch ? g_pData->m_nPitchOffset : g_pData->m_nDistanceOffset).load(), to);
    QCOMPARE(pitch ? cfg->m_strPitchOffset : cfg->m_strDistanceOffset, QString::number(to));
    QCOMPARE((pitch ? ui()->valueParamPitch : ui()->valueParamDistance)->text(), QString::number(to));
    QCOMPARE(savedEntry(pitch ? 17 : 18), QString::number(to));
    // After one step the value must agree in five places: the offset in use, the settings text,
    // the label, the saved line and the calibration file, which is read back here.
    sensor_calibrate_data_t read;
    QVERIFY(g_pData->getSensorCalibrationData(read));
    QCOMPARE(pitch ? read.pitch : read.distance, to);
    // Puts the offsets in use and their settings texts back to 0, so the next row or test does not
    // start at a limit.
    g_pData->m_nPitchOffset = 0;
    g_pData->m_nDistanceOffset = 0;
    cfg->m_strPitchOffset = cfg->m_strDistanceOffset = "0";
}

void TestSettingsPages::factoryResetKeepsTheCalibration_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("No: nothing") << "No";
    QTest::newRow("Yes: defaults, calibration kept") << "Yes";
}

void TestSettingsPages::factoryResetKeepsTheCalibration()
{
    QFETCH(QString, answer);
    CamCfg* cfg = g_pData->m_pCamCfg;
    // The file holds distance first, then pitch, so "3,-2" matches the two offsets set below. The
    // other settings are given values that differ from the defaults, so that a reset of each one
    // can be seen.
    m_hub.root->write("/root/CAMCFG/sensor_calibration.txt", "3,-2");
    g_pData->m_nDistanceOffset = 3;
    g_pData->m_nPitchOffset = -2;
    cfg->m_strLanguage = "Spanish";
    cfg->m_strRegion = "2";
    g_pData->m_nRegion = 2;
    cfg->m_strReferral = "1";
    g_pData->m_nReferral = 1;
    cfg->m_strPrinterType = "network";
    cfg->m_strEmailAddress = "op@x.org";
    ui()->labelReferral->setText("Matta");
    clearSavedLine();
    showSettingsMenu();
    QString seen;
    // The answer is arranged first, since the tap on the factory button opens the question.
    answerBox(answer, &seen);
    ui()->buttonFactory_2->click();
    QCOMPARE(seen, QStringLiteral("Restore / Yes,No"));
    if (answer == "No") {
        // With "No" the line must not be written at all, and settings and region must keep their
        // values.
        QCOMPARE(savedEntry(0), QStringLiteral("<not saved>"));
        QCOMPARE(g_pData->m_nRegion, 2);
        QCOMPARE(cfg->m_strLanguage, QStringLiteral("Spanish"));
        return;
    }
    // The saved line is the default line; the offsets in use come from the calibration file.
    QCOMPARE(m_hub.root->read("/root/CAMCFG/config.txt"),
             QByteArray("225|1|50|5|5|1920*1080|localhost:15000|0|-1|-1|0|0|English|bt|||0|0|0|0|Please Input Email"));
    // The line just compared has 0 at positions 17 and 18, while the program goes on with -2 and
    // 3. The two differ on purpose until the next save, which is checked at the end.
    QCOMPARE(g_pData->m_nDistanceOffset.load(), 3);
    QCOMPARE(g_pData->m_nPitchOffset.load(), -2);
    QCOMPARE(g_pData->m_nRegion, 0);
    QCOMPARE(g_pData->m_nReferral, 0);
    QCOMPARE(g_pData->m_strTimeZone, QStringLiteral("0"));
    QCOMPARE(g_pData->m_nClockScreen, -1);
    QCOMPARE(ui()->labelReferral->text(), QStringLiteral("Arnold"));
    QCOMPARE(QCoreApplication::translate("MainDialog", "Yes"), QStringLiteral("Yes"));
    QCOMPARE(m_hub.root->read("/root/CAMCFG/sensor_calibration.txt"), QByteArray("3,-2"));
    ui()->buttonParam->click();
    QCOMPARE(ui()->valueParamPitch->text(), QStringLiteral("-2"));
    QCOMPARE(ui()->valueParamDistance->text(), QStringLiteral("3"));
    QCOMPARE(ui()->labelParamEmailAddressValue->text(), QStringLiteral("Please Input Email"));
    // The next save writes them.
    ui()->buttonParamEmailReporting->click();
    // Any save writes the whole line. The tap on mail reporting, which has nothing to do with
    // calibration, therefore replaces the two zeros with the offsets in use.
    QCOMPARE(savedEntry(17), QStringLiteral("-2"));
    QCOMPARE(savedEntry(18), QStringLiteral("3"));
    // A second tap brings mail reporting back from "1" to "0".
    ui()->buttonParamEmailReporting->click();
}

// Networks in range: a secured one, an open one, and a saved secured one.
void TestSettingsPages::resetWifi()
{
    // Home is the one network already saved and it has id 0, so a network added during a test gets
    // id 1. The expected commands in wifiRowTaps_data() are built on these ids. Clearing the logs
    // at the end means that the commands read later belong to the current row alone.
    QJsonObject state;
    state["scan"] = QJsonArray{WifiStandin::ap("02:1a:11:f0:00:01", -48, "[WPA2-PSK-CCMP][ESS]", "Clinic-WiFi",
                                               "screening42"),
                               WifiStandin::ap("02:1a:11:f0:00:02", -67, "[ESS]", "Guest"),
                               WifiStandin::ap("02:1a:11:f0:00:03", -72, "[WPA2-PSK-CCMP][ESS]", "Home", "homepass1")};
    state["networks"] = QJsonArray{WifiStandin::net(0, "Home", "homepass1")};
    m_wifi->setState(state);
    m_wifi->clearLogs();
}

// Looks the row up by the name in column 1, so the tap does not depend on the order of the table;
// -1 means that the network is not listed.
int TestSettingsPages::wifiRow(const QString& ssid) const
{
    auto* model = qobject_cast<QStandardItemModel*>(ui()->tableViewWireless->model());
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 1).data().toString() == ssid)
            return r;
    return -1;
}

void TestSettingsPages::wifiTableFromTheScan()
{
    showSettingsMenu();
    // Cleared before the page is opened, so that a request left by an earlier step does not stand
    // in for the one this tap makes.
    g_pData->m_bWifiRefresh = false;
    ui()->buttonWIFI_2->click();
    QCOMPARE(ui()->stackedWidgetBase->currentIndex(), int(BaseWifi));
    auto* model = qobject_cast<QStandardItemModel*>(ui()->tableViewWireless->model());
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3, 15000);
    QCOMPARE(model->columnCount(), 8);
    const QStringList order{"Clinic-WiFi", "Guest", "Home"};
    // Columns 5 to 7 of each row, joined by spaces. Column 6 is 1 for a secured network and column
    // 7 is 1 for a saved one, so Home gives "0 1 1" and the open Guest "0 0 0".
    const QStringList facts{"0 1 0", "0 0 0", "0 1 1"};
    const QStringList signal{":/pic/wifi_sig3.jpg", ":/pic/wifi_sig1.jpg", ":/pic/wifi_sig0.jpg"};
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(model->index(r, 1).data().toString(), order.at(r));
        QCOMPARE(QStringList({model->index(r, 5).data().toString(), model->index(r, 6).data().toString(),
                              model->index(r, 7).data().toString()})
                     .join(' '),
                 facts.at(r));
        // The icon in column 2 must be there exactly when column 6 marks the network as secured.
        QCOMPARE(model->index(r, 6).data().toString() == "1", !model->item(r, 2)->icon().isNull());
        QVERIFY(model->item(r, 3)->icon().pixmap(20, 20).toImage() == QIcon(signal.at(r)).pixmap(20, 20).toImage());
        QVERIFY(model->item(r, 0)->icon().isNull());
    }
    QCOMPARE(ui()->tableViewWireless->columnWidth(1), 425);
    // Column 7 carries data for the tap handler and is kept out of sight by a width of 0, so it
    // must stay in the model.
    QCOMPARE(ui()->tableViewWireless->columnWidth(7), 0);
    // The rescan: every 27th tick on the page.
    g_pData->m_bWifiRefresh = false;
    int ticks = 0;
    // The limit of 60 ends the loop even if the flag is never raised, and the count check after it
    // then reports the failure.
    while (!g_pData->m_bWifiRefresh && ticks < 60) {
        m_dialog->timerPageWifi();
        ++ticks;
    }
    QCOMPARE(ticks, 27);
    ui()->buttonReturn->click();
    QCOMPARE(ui()->stackedWidgetBase->currentIndex(), int(BaseMain));
}

// A tap on a row: the boxes and dialogs answered in turn, what they showed,
// and the Wi-Fi client commands it led to.
void TestSettingsPages::wifiRowTaps_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("boxAnswer");     // first message box: button tapped
    QTest::addColumn<QString>("password");      // password dialog (secured rows): "<cancel>" or the text typed
    QTest::addColumn<bool>("provisioned");      // an access-code hash in the device settings
    QTest::addColumn<QString>("boxes");         // what the boxes showed
    QTest::addColumn<QString>("command");       // a wpa_cli command that must have run ("" none)
    QTest::addColumn<bool>("joinAttempted");    // add_network ran
    QTest::addColumn<bool>("refresh");
    QTest::newRow("open network: Connect") << "Guest" << "Connect" << "" << false
        << "Connect to the unsafe network?|Guest / Cancel,Connect" << "set_network 1 key_mgmt NONE" << true << true;
    QTest::newRow("open network: Cancel") << "Guest" << "Cancel" << "" << false
        << "Connect to the unsafe network?|Guest / Cancel,Connect" << "" << false << false;
    QTest::newRow("secured: Cancel in the password dialog") << "Clinic-WiFi" << "" << "<cancel>" << false << ""
                                                            << "" << false << false;
    // An empty passphrase is turned down before the Wi-Fi client is asked anything, so no
    // add_network appears.
    QTest::newRow("secured: empty passphrase refused, no join") << "Clinic-WiFi" << "OK" << "" << false
        << "Wrong Password! / OK" << "" << false << false;
    QTest::newRow("secured: passphrase joins") << "Clinic-WiFi" << "" << "screening42" << false << ""
                                               << "set_network 1 priority 10" << true << true;
    // Works on id 0, the saved network. Neither Delete nor Connect on a saved row may run
    // add_network.
    QTest::newRow("saved: Delete") << "Home" << "Delete" << "" << false
        << "Connect to Network|Home / Cancel,Delete,Connect" << "remove_network 0" << false << true;
    QTest::newRow("saved: Connect") << "Home" << "Connect" << "" << false
        << "Connect to Network|Home / Cancel,Delete,Connect" << "set_network 0 priority 10" << false << true;
    QTest::newRow("saved: Cancel") << "Home" << "Cancel" << "" << false
        << "Connect to Network|Home / Cancel,Delete,Connect" << "" << false << false;
    QTest::newRow("access code, no hash: an ordinary passphrase") << "Clinic-WiFi" << "OK" << "Svc2024x" << false
        << "Wrong Password! / OK" << "set_network 1 psk \"Svc2024x\"" << true << true;
    // With a stored hash the same text is recognised as the access code. It leads to the update
    // server and no longer to a join, so the box reports a failed download.
    QTest::newRow("access code, hash, update server unreachable") << "Clinic-WiFi" << "OK" << "Svc2024x" << true
        << "Version List File Download Failed! / OK" << "" << false << false;
}

void TestSettingsPages::wifiRowTaps()
{
    QFETCH(QString, ssid);
    QFETCH(QString, boxAnswer);
    QFETCH(QString, password);
    QFETCH(bool, provisioned);
    QFETCH(QString, boxes);
    QFETCH(QString, command);
    QFETCH(bool, joinAttempted);
    QFETCH(bool, refresh);
    // Every row sets or clears the hash itself. A row that fails returns early and never reaches
    // the clean-up at the end.
    DeviceSettings::setValue("service/access_code_hash",
                             provisioned ? ServiceAccessCode::make("Svc2024x", QByteArray(16, 'k'), 1000) : QString());
    // Points the update at a port on this machine where no server is expected, so the download
    // fails quickly and the test needs no network.
    DeviceSettings::setValue("update/host", "127.0.0.1:1");
    // What the last row asked of the device thread is done before this one starts.
    QTRY_VERIFY_WITH_TIMEOUT(!g_pData->m_bWifiRefresh, 10000);
    QTest::qWait(500);
    resetWifi();
    ui()->stackedWidgetBase->setCurrentIndex(BaseWifi);
    WifiLists lists;
    lists.m_strListWifiSSID = QStringList{"Clinic-WiFi", "Guest", "Home"};
    lists.m_strListWifiLevel = QStringList{"-48", "-67", "-72"};
    lists.m_strListWifiFlags = QStringList{"[WPA2-PSK-CCMP][ESS]", "[ESS]", "[WPA2-PSK-CCMP][ESS]"};
    lists.m_strListSavedSSID = QStringList{"Home"};
    // The lists are handed over directly, without waiting for a scan, and the next call builds the
    // table from them.
    g_pData->setWifiLists(lists);
    m_dialog->tableViewWIFIShow();
    const int row = wifiRow(ssid);
    QVERIFY(row >= 0);

    QString seen;
    bool passwordAsked = false;
    if (ssid == "Clinic-WiFi") {
        onModal<WifiPwdDlg>([&](WifiPwdDlg* dialog) {
            passwordAsked = true;
            // Cancel opens no message box, so none is arranged before returning.
            if (password == "<cancel>") {
                dialog->findChild<QPushButton*>("buttonCancel")->click();
                return;
            }
            dialog->findChild<QLineEdit*>("editPassword")->setText(password);
            // Only rows that expect a box arrange an answer. A handler left waiting would
            // otherwise answer a box of some later step.
            if (!boxAnswer.isEmpty())
                answerBox(boxAnswer, &seen);
            dialog->findChild<QPushButton*>("buttonConnect")->click();
        });
    } else if (!boxAnswer.isEmpty()) {
        answerBox(boxAnswer, &seen);
    }
    // Cleared right before the tap, so that a raised flag afterwards can only come from this tap.
    g_pData->m_bWifiRefresh = false;
    MessageCapture capture;
    // Emits the view's signal directly with the index of the name column, so no row has to be
    // scrolled into view or hit by position.
    ui()->tableViewWireless->clicked(ui()->tableViewWireless->model()->index(row, 1));
    QTRY_COMPARE(seen, boxes);
    QCOMPARE(passwordAsked, ssid == "Clinic-WiFi");
    // For rows that expect no box the wait above is over at once. Their commands must therefore
    // have been run by the time clicked() returned.
    const QStringList commands = m_wifi->commands();
    if (!command.isEmpty())
        QVERIFY2(commands.contains(command), qPrintable(commands.join('\n')));
    QCOMPARE(commands.contains("add_network"), joinAttempted);
    // A cancelled or refused tap may still read the state, but it must not change a network: no
    // set, select or remove command is allowed.
    if (!joinAttempted && command.isEmpty())
        QVERIFY2(commands.filter(QRegularExpression("^(set_network|select_network|remove_network)")).isEmpty(),
                 qPrintable(commands.join('\n')));
    // A successful change asks for a rescan (a refused join does too, from the
    // hub): the flag is still set, or the device thread has scanned since.
    // The device thread may have taken the flag and not yet run the scan. A
    // refused join asks from inside the hub, before it drops the network and
    // saves, so the scan may come before that save: it counts from the
    // join's enable_network (the selection: priorities, enable all, save)
    // where there is one.
    if (refresh) {
        const int selected = commands.lastIndexOf(QRegularExpression("^enable_network "));
        const int asked = selected >= 0 ? selected : commands.lastIndexOf("save_config");
        // Reads the log again at each call, while the start position stays fixed. This works
        // because commands are only appended until the next resetWifi().
        const auto since = [&] { return m_wifi->commands().mid(asked); };
        // Its step may be in the printer scan first (slow under emulation).
        QTRY_VERIFY2_WITH_TIMEOUT(g_pData->m_bWifiRefresh || since().contains("scan"),
                                  qPrintable(since().join('\n')), 15000);
    }
    // The logged line holds the row, the name, the secured mark and the saved mark. With Home in
    // row 2 it ends in "2 Home 1 1"; with Guest in row 1 it ends in "1 Guest 0 0".
    QVERIFY(MessageCapture::lines().contains(QStringLiteral("ontableViewWirelessClicked %1 %2 %3 %4")
                                                 .arg(row)
                                                 .arg(ssid, ssid == "Guest" ? "0" : "1", ssid == "Home" ? "1" : "0")));
    // The typed code is never logged.
    QVERIFY(MessageCapture::lines().filter("Svc2024x").isEmpty());
    DeviceSettings::setValue("service/access_code_hash", QString());
}

void TestSettingsPages::startUpScanResultIsKept()
{
    // The 5 s scan of the start-up found the printers: the choice shows
    // without entering the page.
    QVERIFY(m_choiceHiddenAtStart);
    // The choice button is offered only for a Bluetooth printer, so the kind is fixed before
    // waiting for the scan result to bring the button up.
    g_pData->m_pCamCfg->m_strPrinterType = "bt";
    QTRY_VERIFY_WITH_TIMEOUT(!ui()->buttonPrinterSelect->isHidden(), 10000);
}

void TestSettingsPages::machineIdPage()
{
    CamCfg* cfg = g_pData->m_pCamCfg;
    cfg->m_strPrinterType = "network";
    cfg->m_strNetPrinterID.clear();
    cfg->m_strBtPrinterID = "66:11:22:33:44:55";
    // The log already holds earlier scans, so the test compares against their number and does not
    // look for the mere presence of one.
    const int scansBefore = m_hub.root->read("/standin/bluetoothctl.log").count("scan on");
    showSettingsMenu();
    ui()->buttonMachineID_2->click();
    QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuMachineID));
    QCOMPARE(ui()->buttonPrintPrompt->text(), QStringLiteral("WiFi Printer"));
    QCOMPARE(ui()->editPrinterID->text(), QStringLiteral("Please enter printer ID"));
    QVERIFY(ui()->buttonPrinterSelect->isHidden());
    QCOMPARE(ui()->labelMachineIDSWVersion->text(), QStringLiteral("Version: v2.7.5"));
    // The page scans whatever the kind.
    QTRY_VERIFY(m_hub.root->read("/standin/bluetoothctl.log").count("scan on") > scansBefore);

    // The QR code of the MAC address, read back by zbarimg.
    const QPixmap code = ui()->labelMachineIDBarcode->pixmap(Qt::ReturnByValue);
    QCOMPARE(code.size(), QSize(90, 90));
    // The 90 pixel code is placed at 5,5 in a white square of 100, which leaves a white margin of
    // 5 pixels on each side. A reader needs a light border to find the code.
    QImage framed(100, 100, QImage::Format_ARGB32);
    framed.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the drawing is complete before
    // the image is saved.
    QPainter(&framed).drawPixmap(5, 5, code);
    QTemporaryDir dir;
    QVERIFY(framed.save(dir.filePath("code.png")));
    QProcess zbar;
    // With --raw the tool prints just the decoded text, without the code type in front. It has to
    // be installed, otherwise the wait below fails.
    zbar.start("zbarimg", {"--raw", "-q", dir.filePath("code.png")});
    QVERIFY(zbar.waitForFinished(30000));
    QCOMPARE(QString::fromLatin1(zbar.readAllStandardOutput()).trimmed(), g_pData->m_pCommon->GetETNetMACAddress());

    // Two toggles: back where it started, each saved at once.
    clearSavedLine();
    ui()->buttonPrintPrompt->click();
    QCOMPARE(savedEntry(13), QStringLiteral("bt"));
    QCOMPARE(ui()->buttonPrintPrompt->text(), QStringLiteral("BT Printer"));
    QCOMPARE(ui()->editPrinterID->text(), QStringLiteral("66:11:22:33:44:55"));
    QVERIFY(!ui()->buttonPrinterSelect->isHidden());
    ui()->buttonPrintPrompt->click();
    QCOMPARE(savedEntry(13), QStringLiteral("network"));
    QCOMPARE(ui()->editPrinterID->text(), QStringLiteral("Please enter printer ID"));
    QVERIFY(ui()->buttonPrinterSelect->isHidden());

    // A scan that finds nothing keeps the list offered.
    cfg->m_strPrinterType = "bt";
    // An empty result is delivered by hand, and the page is then shown again, because showing it
    // decides whether the choice button is hidden.
    m_dialog->onBtScanResult({});
    m_dialog->pageMachineIDShow();
    QVERIFY(!ui()->buttonPrinterSelect->isHidden());
    ui()->buttonMachineIDReturn->click();
    QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuSetup));
}

void TestSettingsPages::choosingAPrinterAsksForABind_data()
{
    QTest::addColumn<bool>("scanWhileOpen");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("bound");
    QTest::newRow("second entry of the list") << false << 1 << "66:11:22:33:44:77";
    // A scan ends with a printer sorted before the tapped one.
    QTest::newRow("scan ending under the list: the printer seen") << true << 0 << "66:11:22:33:44:55";
}

void TestSettingsPages::choosingAPrinterAsksForABind()
{
    QFETCH(bool, scanWhileOpen);
    QFETCH(int, row);
    QFETCH(QString, bound);
    g_pData->m_pCamCfg->m_strPrinterType = "bt";
    showSettingsMenu();
    // The page's own scan (which ends one still running) ends first.
    QSignalSpy scans(m_dialog->findChild<BtPrinterManager*>(), &BtPrinterManager::scanResultReady);
    ui()->buttonMachineID->click();
    // The tap may itself end a running scan and deliver its result at once. Counting after the tap
    // leaves that one out: if it brought the count to 1, the wait below is for 2.
    const int endedByTheTap = scans.count();
    QTRY_VERIFY_WITH_TIMEOUT(scans.count() > endedByTheTap, 20000);
    // Put in by hand after the page's own scan has ended, so that no late result replaces this
    // list and the row numbers stay known.
    m_dialog->onBtScanResult({BtDevice{"66:11:22:33:44:55", "BT-Printer", -58},
                              BtDevice{"66:11:22:33:44:77", "Label-Printer", INT_MIN}});
    QSignalSpy binds(m_dialog.get(), &MainDialog::bindBtPrinterRequest);
    clearSavedLine();
    // Closed without a choice: nothing.
    onModal<BtListDlg>([](BtListDlg* list) { list->reject(); });
    ui()->buttonPrinterSelect->click();
    QCOMPARE(binds.count(), 0);
    QCOMPARE(savedEntry(14), QStringLiteral("<not saved>"));

    QStringList offered;
    onModal<BtListDlg>([&, this](BtListDlg* list) {
        auto* table = list->findChild<QTableWidget*>();
        for (int r = 0; r < table->rowCount(); ++r)
            offered << table->item(r, 1)->text();
        // The new result arrives while the list is still open and puts another printer first. Row
        // 0 must still mean the address the user saw there, 66:11:22:33:44:55, and not
        // 00:AA:BB:CC:DD:EE.
        if (scanWhileOpen)
            m_dialog->onBtScanResult({BtDevice{"00:AA:BB:CC:DD:EE", "Other", -40},
                                      BtDevice{"66:11:22:33:44:55", "BT-Printer", -58}});
        table->clicked(table->model()->index(row, 0));
    });
    ui()->buttonPrinterSelect->click();
    // The tap on the choice button has returned, so the list is closed and everything can be
    // checked without waiting. The offered addresses are those from before the late scan.
    QCOMPARE(offered, QStringList({"66:11:22:33:44:55", "66:11:22:33:44:77"}));
    QCOMPARE(binds.count(), 1);
    QCOMPARE(binds.at(0).at(0).toString(), bound);
    QCOMPARE(binds.at(0).at(1).toInt(), 1);
    QCOMPARE(ui()->editPrinterID->text(), bound);
    QCOMPARE(savedEntry(14), bound);
}

int main(int argc, char** argv)
{
    // The language switch reinstalls the translator of the application object.
    Application app(argc, argv);
    // Declared after the application object, so the dialog it holds is destroyed while the
    // application still exists, as Qt requires for widgets.
    TestSettingsPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingspages.moc"
