// The screening screens' finer cases in the real window: the Camera button's
// boxes in check order, the indicators fed by the stand-in sensors, flash and
// record buttons, a failed upload, and the result page's mail and printing.
#include "capture/videosyscalls.h"
#include "core/camcfg.h"
#include "core/devicesettings.h"
#include "hub.h"
#include "mainwindow/maindialog.h"
#include "mainwindow/mainpages.h"
#include "screenfixture.h"
#include "standin/camera_standin.h"
#include "tests/support/standinservice.h"
#include "ui_maindialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using namespace MainPages;

namespace {

StandinCamera* camera()
{
    return static_cast<StandinCamera*>(defaultVideoSyscalls());
}

// Millimetres the distance sensor reports for a distance in cm.
QByteArray rangeFor(int cm)
{
    // The extra 120 mm is gone again by the time the application has a distance: for 97 cm the
    // script line is "range 0 1090\n", and the tests then expect 97 in m_nDistance. Changing the
    // offset here shifts the limits tested below.
    return "range 0 " + QByteArray::number(cm * 10 + 120) + "\n";
}

// A level reading tilted by the given angle, for the motion sensor's script.
QByteArray tiltFor(double degrees)
{
    // Splits a vector of length 1000 over the second and third numbers of the line, with std::sin
    // and std::cos working in radians. 0 degrees gives "0 0 1000 0 0 0 50", 12 degrees gives "0
    // -208 978 0 0 0 50". The minus sign makes a positive angle here arrive as a positive pitch.
    const double a = degrees * M_PI / 180.0;
    return QByteArray::number(0) + ' ' + QByteArray::number(qRound(-1000.0 * std::sin(a))) + ' '
           + QByteArray::number(qRound(1000.0 * std::cos(a))) + " 0 0 0 50\n";
}

} // namespace

class TestScreeningScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cameraButtonChecks_data();
    void cameraButtonChecks();
    void birthdayOnTheDigitPad_data();
    void birthdayOnTheDigitPad();
    void indicatorsFollowTheSensors_data();
    void indicatorsFollowTheSensors();
    void flashAndRecordButtons();
    void litPreviewsDoNotCountAsTheRoomsLight();
    void automaticStartWithoutAVideoFile();
    void unscriptedStandInsAimThemselves();
    void failedUploadReturnsToThePreview();
    void resultMail_data();
    void resultMail();
    void printing_data();
    void printing();

private:
    Ui_MainDialog* ui() const { return m_dialog->ui(); }
    void showEntry(const QString& name, const QString& date);
    // Entry page filled in, Camera tapped: the camera page previewing.
    void openCamera();
    void aim(int cm, double degrees);
    // Sets the room's light and waits for previews of it.
    void light(bool bright);
    // Records by the record button and waits for the upload and what follows;
    // then: the box expected after the wait dialog, if any.
    void record(ModalDriver& driver, const QString& then = QString(), ModalDriver::Act act = ModalDriver::Act());
    QByteArray flashDevice() const { return m_hub.root->read("/dev/irled").left(3); }
    // Puts a folder where the video file goes, so that it cannot be opened.
    void blockVideoFile(bool blocked);
    // Ticks of the camera page until it shows an unlit preview of the dim room.
    void waitForDimPreview();
    // The date the device shows, moved by days.
    static QString shownDate(int days);

    // Members are destroyed in reverse order, so the window goes first, then the service, and the
    // hub with its root folder last. Keep the hub declared first, as the other two are used
    // together with it.
    MainWindowHub m_hub;
    std::unique_ptr<StandinService> m_analysis;
    std::unique_ptr<MainDialog> m_dialog;
};

void TestScreeningScreens::initTestCase()
{
    m_hub.start();
    // The two replies are meant for the two uploads in failedUploadReturnsToThePreview(), in this
    // order: the first recording is turned away as busy, the second gets a result. The file has to
    // exist before the service starts, because its path is passed on the command line.
    const QString script = m_hub.root->write("/standin/analysis.script", "reply busy, try later\n"
                                                                         "reply ok,-0.50,-0.25,-0.25,+0.25,62,90,180\n");
    m_analysis = std::make_unique<StandinService>("analysis-service", QStringList{"--script", script});
    QVERIFY(m_analysis->port() > 0);
    // The service's port is known only once it runs, so its address goes into the settings here,
    // after the port check and before the window is created.
    DeviceSettings::setValue("analysis/us", m_analysis->base());
    aim(97, 0);
    g_pData->m_nLedLoop = 1;
    // The first Camera tap finds no camera.
    camera()->failOpen(true);
    // The window is created last, when the scripts, the service address and the failing camera are
    // in place. The first QTimer found among its children is stopped, and the tests call
    // timerPageCamera() themselves when they want the camera page refreshed.
    m_dialog = std::make_unique<MainDialog>(nullptr);
    m_dialog->findChild<QTimer*>()->stop();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    ui()->stackedWidgetBase->setCurrentIndex(BaseMain);
}

// Takes the window down while the hub and the service are still running, without waiting for the
// test object's own destructor.
void TestScreeningScreens::cleanupTestCase()
{
    m_dialog.reset();
}

// Three stacked widgets are nested, so all three indexes are set to bring up the entry form
// whatever page the previous test ended on. The texts are put in directly, without key events.
void TestScreeningScreens::showEntry(const QString& name, const QString& date)
{
    ui()->stackedWidgetBase->setCurrentIndex(BaseMain);
    ui()->stackedWidgetMain->setCurrentIndex(MainWithMenu);
    ui()->stackedWidgetWithMenu->setCurrentIndex(WithMenuInfoInput);
    ui()->editName->setText(name);
    ui()->editDate->setText(date);
}

void TestScreeningScreens::aim(int cm, double degrees)
{
    m_hub.root->write("/standin/i2c-0.script", rangeFor(cm));
    m_hub.root->write("/standin/qmi8658.script", tiltFor(degrees));
}

void TestScreeningScreens::light(bool bright)
{
    camera()->setBrightScene(bright);
    if (ui()->stackedWidgetBase->currentIndex() == BaseCamera) {
        // The page judges by the last unlit preview it has shown. The hub
        // still holds an older preview's value (or, on a page just opened,
        // the exposure setting), and frames drawn before the change come
        // first: its value is cleared, a preview built since must show the
        // new light, then the page must show it. Later previews keep it.
        g_pData->m_nPreviewBrightness = -1;
        QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nPreviewBrightness >= 0
                                     && (g_pData->m_nPreviewBrightness >= 20) == bright,
                                 30000);
        const auto shown = [this] {
            m_dialog->timerPageCamera();
            QLabel* red = ui()->labelBrightnessValueRed;
            return (red->isVisible() ? red : ui()->labelBrightnessValue)->text().toInt();
        };
        int value = -1;
        QTRY_VERIFY_WITH_TIMEOUT((value = shown()) >= 0 && (value >= 20) == bright, 30000);
        return;
    }
    // No preview is shown: frames drawn before the change may still be on
    // their way to the hub.
    QTest::qWait(400);
    QTRY_VERIFY_WITH_TIMEOUT((g_pData->m_nPreviewBrightness >= 20) == bright, 10000);
}

void TestScreeningScreens::blockVideoFile(bool blocked)
{
    const QString path = m_hub.root->path("/tmp/pupil_video.avi");
    QFile::remove(path);
    QDir(path).removeRecursively();
    if (blocked)
        QVERIFY(QDir().mkpath(path));
}

void TestScreeningScreens::waitForDimPreview()
{
    light(false);
    QTRY_VERIFY_WITH_TIMEOUT((m_dialog->timerPageCamera(), ui()->labelBrightnessValue->isVisible()
                              && ui()->labelBrightnessValue->text().toInt() < 20),
                             10000);
}

QString TestScreeningScreens::shownDate(int days)
{
    return g_pData->getLocalTime().date().addDays(days).toString("yyyy-MM-dd");
}

void TestScreeningScreens::openCamera()
{
    // Meets every condition that cameraButtonChecks() tests one by one: a camera that opens, a
    // synced clock, a plain name and an existing date, 29 February of a leap year. Any one of them
    // missing would bring up a box instead of the camera page.
    camera()->failOpen(false);
    g_pData->m_bTimeSynced = true;
    showEntry("Mia", "2020-02-29");
    // The choice matters later on: the history line checked after the upload has to start with
    // "Mia,Female,2020-02-29|".
    QTest::mouseClick(ui()->buttonFemale, Qt::LeftButton);
    QTest::mouseClick(ui()->buttonCamera, Qt::LeftButton);
    QCOMPARE(ui()->stackedWidgetBase->currentIndex(), int(BaseCamera));
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CapturePreview));
}

void TestScreeningScreens::record(ModalDriver& driver, const QString& then, ModalDriver::Act act)
{
    // The boxes are announced before the tap, in the order they will appear, so that the driver is
    // ready when the first one opens. An empty "then" means that nothing may follow the wait
    // dialog, as after a successful upload.
    driver.expect("UploadDlg", "");
    if (!then.isEmpty())
        driver.expect("MsgDialog", then, act);
    QTest::mouseClick(ui()->buttonPhoto, Qt::LeftButton);
    // The tap returns while the recording is still running, which is why the state and the
    // disabled buttons can be checked here. The driver's report goes into the message because an
    // unexpected box is the likeliest reason for not recording.
    QVERIFY2(g_pData->m_nCaptureState == CaptureRecording, qPrintable(driver.report()));
    QVERIFY(!ui()->buttonFlash->isEnabled() && !ui()->buttonCameraReturn->isEnabled());
    // Recording and upload both have to end within this one wait, so it is given a far longer
    // limit than the default used for single boxes.
    QVERIFY2(driver.finish(30000), qPrintable(driver.report()));
}

void TestScreeningScreens::cameraButtonChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    // In check order: each row breaks only the checks after the ones it passes.
    QTest::newRow("empty name") << "  " << false << "x" << "User Name cannot be empry!";
    QTest::newRow("untouched name field") << "Please enter your name" << true << "2020-02-29"
                                          << "User Name cannot be empry!";
    QTest::newRow("comma in the name") << "Mia,Lou" << true << "2020-02-29" << "User Name cannot contain";
    QTest::newRow("bar in the name") << "Mia|Lou" << true << "2020-02-29" << "User Name cannot contain";
    QTest::newRow("clock not synced") << "Mia" << false << "2020-02-30" << "Network is not ready!";
    QTest::newRow("no such day") << "Mia" << true << "2021-02-29" << "Date is not valid!";
    QTest::newRow("birthday after today") << "Mia" << true << shownDate(1) << "Date is not valid!";
    QTest::newRow("camera does not open") << "Mia" << true << "2020-02-29" << "Camera Open Failed!";
    QTest::newRow("all right: camera page") << "Mia" << true << "2020-02-29" << "";
}

void TestScreeningScreens::cameraButtonChecks()
{
    QFETCH(QString, name);
    QFETCH(bool, synced);
    QFETCH(QString, date);
    QFETCH(QString, message);
    // The camera has been failing since initTestCase(), which the rows above the last one rely on.
    // The row with no message is the one that repairs it, so it has to stay last.
    if (message.isEmpty()) {
        camera()->failOpen(false);
        // Nothing was recorded yet: the worker's first pass was skipped.
        QCOMPARE(g_pData->m_nCaptureState.load(), int(CaptureIdle));
    }
    g_pData->m_bTimeSynced = synced;
    showEntry(name, date);
    ModalDriver driver;
    if (!message.isEmpty())
        driver.expect("MsgDialog", message, [](QDialog* box) {
            QVERIFY(visibleTexts(box).startsWith("Error|"));
            answerBox(box, "OK");
        });
    QTest::mouseClick(ui()->buttonCamera, Qt::LeftButton);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
    // A successful tap stores the name and the birthday, switches the page and starts the preview;
    // Return then has to bring the capture back to idle. A refused tap leaves the user on the
    // entry form with the fields still in view.
    if (message.isEmpty()) {
        QCOMPARE(ui()->stackedWidgetBase->currentIndex(), int(BaseCamera));
        QCOMPARE(g_pData->m_strName, QStringLiteral("Mia"));
        QCOMPARE(g_pData->m_dateBirthday, QDate(2020, 2, 29));
        QCOMPARE(g_pData->m_nCaptureState.load(), int(CapturePreview));
        QTest::mouseClick(ui()->buttonCameraReturn, Qt::LeftButton);
        QCOMPARE(g_pData->m_nCaptureState.load(), int(CaptureIdle));
    } else {
        QCOMPARE(ui()->stackedWidgetBase->currentIndex(), int(BaseMain));
        QCOMPARE(ui()->stackedWidgetWithMenu->currentIndex(), int(WithMenuInfoInput));
    }
    // The refused text must not leave a usable birthday in the shared data: 2021 has no 29
    // February, so the stored date has to be invalid.
    if (message == "Date is not valid!")
        QVERIFY(!g_pData->m_dateBirthday.isValid());
}

void TestScreeningScreens::birthdayOnTheDigitPad_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("refused");
    QTest::newRow("no such day") << "2023-02-30" << true;
    QTest::newRow("tomorrow") << shownDate(1) << true;
    QTest::newRow("next year") << shownDate(366) << true;
    QTest::newRow("today") << shownDate(0) << false;
}

// The birthday typed on the digit pad is stored, and refused with a box when
// it is no date or lies after today.
void TestScreeningScreens::birthdayOnTheDigitPad()
{
    QFETCH(QString, date);
    QFETCH(bool, refused);
    showEntry("Mia", "Year-Month-Date");
    g_pData->m_dateBirthday = QDate(2020, 12, 31);
    ModalDriver driver;
    driver.expect("NumKeypadDlg", "", [date](QDialog* pad) { typeOnDigitPad(pad, QString(date).remove('-')); });
    if (refused)
        driver.expect("MsgDialog", "Date is not valid!", tapping("OK"));
    QTest::mouseClick(ui()->editDate, Qt::LeftButton);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
    QCOMPARE(ui()->editDate->text(), date);
    QCOMPARE(g_pData->m_dateBirthday.isValid(), !refused);
    if (!refused)
        QCOMPARE(g_pData->m_dateBirthday, QDate::fromString(date, "yyyy-MM-dd"));
}

void TestScreeningScreens::indicatorsFollowTheSensors_data()
{
    // The rows sit on both sides of the limits. Distance is good from 95 to 100 cm, so 94 and 101
    // turn red; a pitch of 7 still passes and -8 does not. Brightness turns red in a bright room
    // unless the flash is on. "held" is expected where none of the three is red.
    QTest::addColumn<int>("cm");
    QTest::addColumn<double>("tilt");
    QTest::addColumn<bool>("brightRoom");
    QTest::addColumn<bool>("flash");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<bool>("distanceRed");
    QTest::addColumn<bool>("pitchRed");
    QTest::addColumn<bool>("brightnessRed");
    QTest::addColumn<bool>("held");
    // The label does not simply repeat the measured value: 0 is shown as "---", and 250 is shown
    // as "200" although m_nDistance itself reaches 250.
    QTest::newRow("0 cm: ---") << 0 << 0.0 << false << false << "---" << true << false << false << false;
    QTest::newRow("94 cm") << 94 << 0.0 << false << false << "94" << true << false << false << false;
    QTest::newRow("95 cm") << 95 << 0.0 << false << false << "95" << false << false << false << true;
    QTest::newRow("100 cm") << 100 << 0.0 << false << false << "100" << false << false << false << true;
    QTest::newRow("101 cm") << 101 << 0.0 << false << false << "101" << true << false << false << false;
    QTest::newRow("250 cm: 200") << 250 << 0.0 << false << false << "200" << true << false << false << false;
    QTest::newRow("pitch 7") << 97 << 6.8 << false << false << "97" << false << false << false << true;
    QTest::newRow("pitch -8") << 97 << -7.8 << false << false << "97" << false << true << false << false;
    QTest::newRow("bright room") << 97 << 0.0 << true << false << "97" << false << false << true << false;
    QTest::newRow("bright room, flash on") << 97 << 0.0 << true << true << "97" << false << false << false << true;
}

void TestScreeningScreens::indicatorsFollowTheSensors()
{
    QFETCH(int, cm);
    QFETCH(double, tilt);
    QFETCH(bool, brightRoom);
    QFETCH(bool, flash);
    QFETCH(QString, distance);
    QFETCH(bool, distanceRed);
    QFETCH(bool, pitchRed);
    QFETCH(bool, brightnessRed);
    QFETCH(bool, held);
    ModalDriver driver;
    openCamera();
    aim(cm, tilt);
    // Dims the room first whatever the row asks for, because the flash can only be switched on in
    // dim light. The row's own light follows after that, which is how "bright room, flash on"
    // comes about.
    light(false);
    if (flash)
        QTest::mouseClick(ui()->buttonFlash, Qt::LeftButton);  // still dim: the flash goes on
    light(brightRoom);
    // Covers just the tilts used in the rows: 6.8 is rounded to 7 and -7.8 to -8, the others are
    // level. A new row with another tilt needs its own case here.
    const int expectedPitch = tilt > 6 ? 7 : tilt < -7 ? -8 : 0;
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nPitch == expectedPitch && (g_pData->m_nDistance == cm
                                                                    || (cm == 250 && g_pData->m_nDistance == 250)),
                             10000);
    // Called by hand once the sensor values have arrived, so that the labels are filled from
    // exactly the values just waited for.
    m_dialog->timerPageCamera();

    // Each indicator has a plain label and a red twin, and the row decides which of the two has to
    // be visible and carry the text. The checks on the captions below make sure that they switch
    // together with the values.
    QLabel* distanceShown = distanceRed ? ui()->labelDistanceValueRed : ui()->labelDistanceValue;
    QCOMPARE(distanceShown->text(), distance);
    QVERIFY(distanceShown->isVisible());
    QCOMPARE(ui()->labelDistanceRed->isVisible(), distanceRed);
    QCOMPARE(ui()->labelDistance->isVisible(), !distanceRed);
    QLabel* pitchShown = pitchRed ? ui()->labelPitchValueRed : ui()->labelPitchValue;
    QCOMPARE(pitchShown->text(), QString::number(expectedPitch) + QString::fromUtf8("°"));
    QCOMPARE(ui()->labelPitchRed->isVisible(), pitchRed);
    QLabel* brightnessShown = brightnessRed ? ui()->labelBrightnessValueRed : ui()->labelBrightnessValue;
    QVERIFY(brightnessShown->isVisible());
    // The measured number stays at 20 or more in a bright room even when the flash is on; the
    // flash changes the colour, not the value.
    QCOMPARE(brightnessShown->text().toInt() >= 20, brightRoom);
    QCOMPARE(ui()->labelBrightnessRed->isVisible(), brightnessRed);
    // Two line labels appear when all three readings are good, and labelLineDOF takes their place
    // otherwise. So exactly one of the two looks is on screen.
    QCOMPARE(ui()->labelLineC1_2->isVisible(), held);
    QCOMPARE(ui()->labelLineRB2_2->isVisible(), held);
    QCOMPARE(ui()->labelLineDOF->isVisible(), !held);
    // The line moves with the pitch even while it is hidden. The division is in whole numbers and
    // cuts towards zero: pitch 7 gives 188 - 17 = 171, pitch -8 gives 188 + 20 = 208, level gives
    // 188.
    QCOMPARE(ui()->labelLineDOF->y(), 188 - 5 * expectedPitch / 2);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));

    QTest::mouseClick(ui()->buttonCameraReturn, Qt::LeftButton);
    // Leaving the page has to put the flash out as well, which matters in the row that switched it
    // on. Dim light and a level 97 cm are restored for the next row or test.
    QVERIFY(!g_pData->m_bFlashOn);
    QCOMPARE(flashDevice(), QByteArray("000"));
    camera()->setBrightScene(false);
    aim(97, 0);
}

void TestScreeningScreens::flashAndRecordButtons()
{
    ModalDriver driver;
    openCamera();
    // In a bright room the flash is refused and the record button asks for less light.
    light(true);
    // The expectation comes before the tap, because the box opens in answer to it. The same text
    // is expected twice, once for each button, and neither tap may change the state: the flash
    // stays off and the preview goes on.
    driver.expect("MsgDialog", "Please lower the ambient", tapping("OK"));
    QTest::mouseClick(ui()->buttonFlash, Qt::LeftButton);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
    QVERIFY(!g_pData->m_bFlashOn);
    driver.expect("MsgDialog", "Please lower the ambient", tapping("OK"));
    QTest::mouseClick(ui()->buttonPhoto, Qt::LeftButton);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CapturePreview));
    // Waits until the previews are dim again; a tap on the flash before that would still be
    // refused.
    light(false);

    // Dim: the flash goes on and off.
    QTest::mouseClick(ui()->buttonFlash, Qt::LeftButton);
    QVERIFY(g_pData->m_bFlashOn);
    QCOMPARE(flashDevice(), QByteArray("022"));
    QTest::mouseClick(ui()->buttonFlash, Qt::LeftButton);
    QVERIFY(!g_pData->m_bFlashOn);
    QCOMPARE(flashDevice(), QByteArray("000"));

    // Tilted beyond 7 degrees the record button asks to centre the cross.
    aim(97, 12);
    // aim() has only written the script, so the tap has to wait for the new pitch. Tapped too
    // early, the button would find a level reading and start a recording.
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nPitch > 7, 10000);
    driver.expect("MsgDialog", "Please move the cross sign to the center", tapping("OK"));
    QTest::mouseClick(ui()->buttonPhoto, Qt::LeftButton);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CapturePreview));
    aim(97, 0);
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nPitch == 0, 10000);

    // AUTO ON/OFF is a setting, saved at once.
    const bool wasOn = g_pData->m_bAutoStart;
    // Field 16 of the '|' separated settings line is read from the file, not from memory, which
    // proves that the tap saved it. With AUTO on at first, the file has to say "0" after the first
    // tap. The second tap restores the setting for the tests that follow.
    QTest::mouseClick(ui()->buttonFocusAuto, Qt::LeftButton);
    QCOMPARE(bool(g_pData->m_bAutoStart), !wasOn);
    QCOMPARE(g_pData->m_pCamCfg->readCFG4File().split('|').value(16), QString(wasOn ? "0" : "1"));
    QTest::mouseClick(ui()->buttonFocusAuto, Qt::LeftButton);
    QCOMPARE(bool(g_pData->m_bAutoStart), wasOn);
    QTest::mouseClick(ui()->buttonCameraReturn, Qt::LeftButton);
}

// Frames the infrared LEDs lit (after a pass, while the driver still lights
// them) are bright whatever the room: the page keeps showing and judging by
// the last unlit preview, and the record button is not refused.
void TestScreeningScreens::litPreviewsDoNotCountAsTheRoomsLight()
{
    ModalDriver driver;
    openCamera();
    waitForDimPreview();
    QVector<int> lit;
    for (int i = 0; i < 900; ++i)
        lit << 2 * i + 1;
    camera()->setMarkers(lit);
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_bPreviewLit && g_pData->m_nPreviewBrightness >= 20, 10000);
    QTest::qWait(300);  // lit previews shown
    QVERIFY(g_pData->m_bPreviewLit);
    m_dialog->timerPageCamera();
    QVERIFY(ui()->labelBrightnessValue->isVisible());
    QVERIFY2(ui()->labelBrightnessValue->text().toInt() < 20, qPrintable(ui()->labelBrightnessValue->text()));
    // The light passes: the recording is tried (and finds no video file).
    blockVideoFile(true);
    driver.expect("MsgDialog", "Vedio File Open Failed!", tapping("OK"));
    QTest::mouseClick(ui()->buttonPhoto, Qt::LeftButton);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CapturePreview));
    blockVideoFile(false);
    QTest::mouseClick(ui()->buttonCameraReturn, Qt::LeftButton);
    camera()->setMarkers({});
}

// With the aim held and no video file, each failed start shows one box and
// the count begins again: the next one comes 11 held ticks later.
void TestScreeningScreens::automaticStartWithoutAVideoFile()
{
    ModalDriver driver;
    aim(97, 0);
    openCamera();
    waitForDimPreview();
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nDistance == 97 && g_pData->m_nPitch == 0, 10000);
    blockVideoFile(true);
    g_pData->m_bAutoStart = true;
    g_pData->m_nAutoStartCount = 0;
    // 16 held ticks: a start on the 11th, then 5 ticks counted again; 6
    // more: the next start.
    for (int ticks : {16, 6}) {
        driver.expect("MsgDialog", "Vedio File Open Failed!", tapping("OK"));
        for (int tick = 0; tick < ticks; ++tick)
            m_dialog->timerPageCamera();
        QVERIFY2(driver.finish(), qPrintable(driver.report()));
        QTest::qWait(100);
        QVERIFY2(driver.idle() && driver.errors().isEmpty(), qPrintable(driver.report()));
        QCOMPARE(g_pData->m_nCaptureState.load(), int(CapturePreview));
        QVERIFY(ui()->labelLineC1_2->isVisible());
        QCOMPARE(g_pData->m_nAutoStartCount.load(), ticks == 16 ? 5 : 0);
    }
    g_pData->m_bAutoStart = false;
    blockVideoFile(false);
    QTest::mouseClick(ui()->buttonCameraReturn, Qt::LeftButton);
}

// What a desktop run relies on: without scripts the child comes into reach
// and the hand steadies within a few seconds of the camera page opening.
void TestScreeningScreens::unscriptedStandInsAimThemselves()
{
    ModalDriver driver;
    // The scripts left by aim() have to go, as the sensors would otherwise keep repeating 97 cm
    // and level.
    QFile::remove(m_hub.root->path("/standin/i2c-0.script"));
    QFile::remove(m_hub.root->path("/standin/qmi8658.script"));
    openCamera();
    // The distance sensor finds its script gone after a few empty readings
    // and starts again without one: the child is far away at first.
    QElapsedTimer waited;
    waited.start();
    // Holds the time at which the child was first seen between 101 and 199 cm, or -1 as long as
    // that has not happened. Without this condition the loop could end at once, on the good
    // readings still left from the old script.
    qint64 far = -1;
    while (waited.elapsed() < 30000 && !(far >= 0 && ui()->labelLineC1_2->isVisible())) {
        QTest::qWait(100);
        m_dialog->timerPageCamera();
        if (far < 0 && g_pData->m_nDistance > 100 && g_pData->m_nDistance < 200)
            far = waited.elapsed();
    }
    // The loop also ends when its 30 seconds are over, so both conditions are checked again. The
    // message gives the last distance and pitch, which tells which sensor failed to settle.
    QVERIFY2(far >= 0 && ui()->labelLineC1_2->isVisible(),
             qPrintable(QString("%1 cm, %2 degrees").arg(g_pData->m_nDistance.load()).arg(g_pData->m_nPitch.load())));
    // Measures from the far reading to the good one, leaving out the time the sensor needed to
    // restart. Far at 2000 ms and held at 5200 ms gives 3200, inside the limits of 1 and 6
    // seconds; faster would mean no visible approach at all.
    const qint64 toAim = waited.elapsed() - far;
    QVERIFY2(toAim > 1000 && toAim < 6000, qPrintable(QString::number(toAim)));
    QTest::mouseClick(ui()->buttonCameraReturn, Qt::LeftButton);
    // Puts the scripts back, since the recording test that follows needs steady readings within
    // the limits.
    aim(97, 0);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
}

void TestScreeningScreens::failedUploadReturnsToThePreview()
{
    ModalDriver driver;
    openCamera();
    light(false);
    // The flash is on before the recording: the recording switches it off.
    QTest::mouseClick(ui()->buttonFlash, Qt::LeftButton);
    QVERIFY(g_pData->m_bFlashOn);
    // Uses up the first scripted reply. The service's own words have to reach the user unchanged,
    // so the box is compared as a whole: title, text and button.
    record(driver, "busy, try later", [](QDialog* box) {
        QCOMPARE(visibleTexts(box), QStringLiteral("Error|busy, try later|OK"));
        answerBox(box, "OK");
    });
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CapturePreview));
    QCOMPARE(ui()->stackedWidgetBase->currentIndex(), int(BaseCamera));
    QVERIFY(!g_pData->m_bFlashOn);
    QCOMPARE(flashDevice(), QByteArray("000"));
    // record() has seen the flash and return buttons disabled; after the failure the user must be
    // able to try again or leave, so all four have to be usable.
    for (QPushButton* b : {ui()->buttonFocusAuto, ui()->buttonFlash, ui()->buttonPhoto, ui()->buttonCameraReturn})
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(!ui()->labelNameCameraClock->isVisible());

    // The same child again, once the previews are unlit again: the service
    // answers this time.
    light(false);
    // The second scripted reply is a result, so no box is announced after the wait dialog and the
    // window goes on to the result page by itself.
    record(driver);
    QCOMPARE(ui()->stackedWidgetWithMenu->currentIndex(), int(WithMenuResult));
    QCOMPARE(ui()->labelUserName->text(), QStringLiteral("Mia"));
    QVERIFY(ui()->labelResultPass->isVisible());
    QVERIFY(m_hub.root->read("/root/CAMCFG/result.txt").startsWith("Mia,Female,2020-02-29|"));
    // The automatic result mail step follows 500 ms later; reporting is off.
    QCOMPARE(g_pData->m_pCamCfg->m_strEmailReporting, QStringLiteral("0"));
    // 700 ms is longer than the 500 ms delay, so the mail step has had its turn before the driver
    // is asked whether anything unexpected came up.
    QTest::qWait(700);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
}

void TestScreeningScreens::resultMail_data()
{
    // The reporting setting counts only for the automatic mail: by hand, a mail is tried even with
    // "0". The placeholder text is treated like an empty address in both cases, with a message
    // when the user asked and silently when the program did. A failing sender is reported either
    // way.
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("reporting");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("box");
    const QString failed = "Data processing failed: Failed to connect to host!";
    QTest::newRow("by hand, no address") << false << "0" << "" << "Email Address not set!";
    QTest::newRow("by hand, placeholder is no address") << false << "1" << "Please Input Email"
                                                        << "Email Address not set!";
    // No mail server in this root's settings: the sender's own words come back.
    QTest::newRow("by hand, sender fails") << false << "0" << "a@example.org" << failed;
    QTest::newRow("after a result, reporting off: nothing") << true << "0" << "a@example.org" << "";
    QTest::newRow("after a result, placeholder: nothing") << true << "1" << "Please Input Email" << "";
    QTest::newRow("after a result, sender fails") << true << "1" << "a@example.org" << failed;
}

void TestScreeningScreens::resultMail()
{
    QFETCH(bool, automatic);
    QFETCH(QString, reporting);
    QFETCH(QString, address);
    QFETCH(QString, box);
    // Settings are changed in memory, and the line at the end of the test puts reporting back to
    // "0".
    g_pData->m_pCamCfg->m_strEmailReporting = reporting;
    // The result of a test on screen (the mail takes the last history line).
    if (m_hub.root->read("/root/CAMCFG/result.txt").isEmpty())
        m_hub.root->write("/root/CAMCFG/result.txt", "Mia,Female,2020-02-29|2024-03-01 10:15,1,2,3,4,5,6,7,Pass\n");
    ui()->stackedWidgetBase->setCurrentIndex(BaseMain);
    ui()->stackedWidgetMain->setCurrentIndex(MainWithMenu);
    ui()->stackedWidgetWithMenu->setCurrentIndex(WithMenuResult);
    g_pData->m_pCamCfg->m_strEmailAddress = address;
    ModalDriver driver;
    // A row that really sends brings up two boxes one after the other: the waiting one, for which
    // no answer is given here, and then the outcome. The other rows show one box or none.
    if (box.startsWith("Data processing")) {
        driver.expect("MsgDialog", "Data is processing,please wait...");
        driver.expect("MsgDialog", box, [](QDialog* b) {
            QVERIFY(!qobject_cast<QWidget*>(b)->isHidden());
            answerBox(b, "OK");
        });
    } else if (!box.isEmpty()) {
        driver.expect("MsgDialog", box, tapping("OK"));
    }
    bool disabledWhileSending = false;
    // The timer is tied to this object. If the test returns early, the object is destroyed before
    // the flag it was declared after, and a shot that has not fired yet is dropped instead of
    // writing to a variable that no longer exists.
    QObject scope;
    // Fires on the first turn of the event loop, which in a sending row happens while the mail is
    // under way. That is the moment at which the page has to be disabled against a second tap.
    QTimer::singleShot(0, &scope, [&] { disabledWhileSending = !ui()->pageWithMenu->isEnabled(); });
    if (automatic)
        m_dialog->onSendVideoReportTimeout();
    else
        QTest::mouseClick(ui()->buttonMailResult, Qt::LeftButton);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
    QVERIFY(ui()->pageWithMenu->isEnabled());
    // In the other rows nothing is sent and the shot may fire at any later turn, so the flag says
    // nothing there.
    if (box.startsWith("Data processing"))
        QVERIFY(disabledWhileSending);
    g_pData->m_pCamCfg->m_strEmailReporting = QStringLiteral("0");
}

void TestScreeningScreens::printing_data()
{
    // The printer kind decides which of the two IDs is looked at. The first two rows each fill in
    // the ID of the other kind and still expect the missing ID message. The "button" column holds
    // object names, by which tap() finds the button in the window.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("btId");
    QTest::addColumn<QString>("netId");
    QTest::addColumn<QString>("box");
    QTest::newRow("result, no Bluetooth ID") << "buttonPrintResult" << "bt" << "" << "PR1" << "No Printer ID Config!";
    QTest::newRow("result, cloud kind: a Bluetooth ID does not count")
        << "buttonPrintResult" << "network" << "AA:BB:CC:DD:EE:FF" << "" << "No Printer ID Config!";
    QTest::newRow("result, printer unreachable") << "buttonPrintResult" << "bt" << "AA:BB:CC:DD:EE:FF" << ""
                                                 << "Connect to Printer Failed!";
    QTest::newRow("test page, no cloud ID") << "buttonPrintTestpage" << "network" << "AA:BB:CC:DD:EE:FF" << ""
                                            << "No Printer ID Config!";
    QTest::newRow("test page, printer unreachable") << "buttonPrintTestpage" << "bt" << "AA:BB:CC:DD:EE:FF" << ""
                                                    << "Connect to Printer Failed!";
}

void TestScreeningScreens::printing()
{
    QFETCH(QString, button);
    QFETCH(QString, kind);
    QFETCH(QString, btId);
    QFETCH(QString, netId);
    QFETCH(QString, box);
    CamCfg* cfg = g_pData->m_pCamCfg;
    cfg->m_strPrinterType = kind;
    cfg->m_strBtPrinterID = btId;
    cfg->m_strNetPrinterID = netId;
    ModalDriver driver;
    // A missing ID is noticed before any connection is tried, so the wait dialog is expected just
    // in the rows that get as far as connecting.
    if (box == "Connect to Printer Failed!")
        driver.expect("UploadDlg", "");
    driver.expect("MsgDialog", box, tapping("OK"));
    QVERIFY(tap(m_dialog.get(), button));
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
}

// Widgets need a full QApplication, which this macro sets up. The .moc include below it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestScreeningScreens)
#include "tst_screeningscreens.moc"
