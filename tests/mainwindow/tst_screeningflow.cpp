// A whole screening in the real window, offscreen: entry, aiming, automatic
// and manual recording, upload to the stand-in analysis service, result page,
// history line and video, then the child found in the history.
#include "core/devicesettings.h"
#include "hub.h"
#include "mainwindow/maindialog.h"
#include "mainwindow/mainpages.h"
#include "screenfixture.h"
#include "tests/support/standinservice.h"
#include "ui_maindialog.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace MainPages;

namespace {

// Drives the real main window by mouse clicks through two complete screenings of one child, then
// reads both back from the history. The single test slot is one ordered story: each step starts
// from the page, the settings and the g_pData state the step before it left, so steps cannot be
// reordered or run alone. initTestCase prepares the services, sensor scripts and settings before
// the window exists. The window takes its seconds from g_now through fakeClock, so idle time can
// be stepped forward without waiting for it.
qint64 g_now = 1700000000;
// Stands still until the test adds seconds to g_now, so however long the test really waits, no
// idle time passes by this clock.
qint64 fakeClock()
{
    return g_now;
}

// wholeScreening expects these numbers again: -0.50 in labelSPHR, 62 in labelIPD, and both in the
// result.txt line. Change them together.
const char kPassReply[] = "ok,-0.50,-0.25,-0.25,+0.25,62,90,180";
// The second screening's answer: it must end in Refer, and +5.00 must come back in column 1 of the
// newest history row.
const char kReferReply[] = "ok,+5.00,+5.00,-0.25,-0.25,60,90,90";

} // namespace

class TestScreeningFlow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeScreening();

private:
    // Usable only between the creation of m_dialog in initTestCase and its reset in
    // cleanupTestCase.
    Ui_MainDialog* ui() const { return m_dialog->ui(); }
    void clickCell(QTableView* view, int row, int column);
    // The record of the last upload the service received.
    QJsonObject lastUpload() const;

    // Members are destroyed in reverse order, so the window goes before the services, and the
    // services before the hub whose root holds their files.
    MainWindowHub m_hub;
    std::unique_ptr<StandinService> m_analysis;
    std::unique_ptr<StandinService> m_time;
    std::unique_ptr<MainDialog> m_dialog;
    QString m_uploads;
};

void TestScreeningFlow::initTestCase()
{
    // Has to come first: the script and record paths below are made through m_hub.root.
    m_hub.start();
    m_uploads = m_hub.root->path("/standin/uploads.jsonl");
    // The order of the replies matters: the first screening must get the Pass answer and the
    // second the Refer answer.
    const QString script = m_hub.root->write("/standin/analysis.script",
                                             QByteArray("reply ") + kPassReply + "\nreply " + kReferReply + "\n");
    m_analysis = std::make_unique<StandinService>(
        "analysis-service", QStringList{"--script", script, "--record", m_uploads, "--ffprobe"});
    m_time = std::make_unique<StandinService>("time-server", QStringList{});
    // Without a port the addresses stored below would lead nowhere. A failure here ends the setup,
    // and Qt Test then skips wholeScreening.
    QVERIFY(m_analysis->port() > 0 && m_time->port() > 0);
    DeviceSettings::setValue("analysis/us", m_analysis->base());
    DeviceSettings::setValue("time/host", "127.0.0.1");
    DeviceSettings::setValue("time/port", QString::number(m_time->port()));

    // Aimed by script: 97 cm, level.
    m_hub.root->write("/standin/i2c-0.script", "range 0 1095\n");
    m_hub.root->write("/standin/qmi8658.script", "0 0 1000 0 0 0 50\n");
    // Short passes: 18 lit frames.
    g_pData->m_nLedLoop = 1;
    // Set before the window is built, so that any time its constructor takes already comes from
    // g_now.
    MainDialog::setClock(fakeClock);

    m_dialog = std::make_unique<MainDialog>(nullptr);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    // The video worker's own first pass, then the clock from the time server.
    QVERIFY(waitForFirstPass());
    // The camera page cannot be reached earlier: the entry check refuses an unsynchronised clock.
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_bTimeSynced, 20000);
}

void TestScreeningFlow::cleanupTestCase()
{
    // The window goes first, so it never sees its clock change from g_now to another one.
    m_dialog.reset();
    MainDialog::setClock(nullptr);
}

void TestScreeningFlow::clickCell(QTableView* view, int row, int column)
{
    // visualRect answers in viewport coordinates, hence the click on the viewport and not on the
    // view. The cell must exist and be scrolled into sight.
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

QJsonObject TestScreeningFlow::lastUpload() const
{
    const QList<QJsonObject> uploads = StandinService::records(m_uploads);
    // With nothing recorded the object is empty, its fields read as empty strings and zeros, and
    // the caller's comparisons fail instead of crashing.
    return uploads.isEmpty() ? QJsonObject() : uploads.last();
}

void TestScreeningFlow::wholeScreening()
{
    ModalDriver driver;
    QStackedWidget* base = ui()->stackedWidgetBase;

    // No Wi-Fi: the start picture gives way to the network list; back to the main page.
    QTRY_COMPARE_WITH_TIMEOUT(base->currentIndex(), int(BaseWifi), 5000);
    savePicture(m_dialog.get(), "01-wifi");
    QTest::mouseClick(ui()->buttonReturn, Qt::LeftButton);
    QCOMPARE(base->currentIndex(), int(BaseMain));

    // Data entry with the keyboards.
    driver.expect("KeypadDlg", "", [](QDialog* keypad) { typeOnKeypad(keypad, "Lily"); });
    QTest::mouseClick(ui()->editName, Qt::LeftButton);
    QTest::mouseClick(ui()->buttonFemale, Qt::LeftButton);
    driver.expect("NumKeypadDlg", "", [](QDialog* pad) { typeOnDigitPad(pad, "20190504"); });
    QTest::mouseClick(ui()->editDate, Qt::LeftButton);
    // Both keyboards must have come and been typed on before the fields are compared. The eight
    // digits 20190504 then read 2019-05-04.
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
    QCOMPARE(ui()->editName->text(), QStringLiteral("Lily"));
    QCOMPARE(ui()->editDate->text(), QStringLiteral("2019-05-04"));
    savePicture(m_dialog.get(), "02-entry");

    // The camera page: preview, aim held, light in range.
    QTest::mouseClick(ui()->buttonCamera, Qt::LeftButton);
    QCOMPARE(base->currentIndex(), int(BaseCamera));
    QCOMPARE(ui()->labelNameValue->text(), QStringLiteral("Lily"));
    // Preview pictures and sensor readings arrive in their own time, so both the held-aim lines
    // and a first picture are polled for. The checks after this rely on both.
    QTRY_VERIFY_WITH_TIMEOUT(ui()->labelLineC1_2->isVisible() && !ui()->labelPhoto->pixmap(Qt::ReturnByValue).isNull(),
                             10000);
    QVERIFY(ui()->labelDistanceValue->isVisible());
    QCOMPARE(ui()->labelDistanceValue->text(), QStringLiteral("97"));
    // 20 is the first value that counts as too bright with the flash off.
    QVERIFY(ui()->labelBrightnessValue->isVisible() && ui()->labelBrightnessValue->text().toInt() < 20);
    QCOMPARE(ui()->labelPitchValue->text(), QString("0°"));
    QVERIFY(!ui()->labelLineDOF->isVisible());
    savePicture(m_dialog.get(), "03-camera");

    // Automatic start: recording after the aim was held for 2.2 s, then the upload.
    QCOMPARE(ui()->buttonFocusAuto->text(), QStringLiteral("AUTO OFF"));
    // Expected before AUTO is switched on, because the recording and its wait dialog then follow
    // with no further click.
    driver.expect("UploadDlg", "");
    QTest::mouseClick(ui()->buttonFocusAuto, Qt::LeftButton);
    QCOMPARE(ui()->buttonFocusAuto->text(), QStringLiteral("AUTO ON"));
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nCaptureState == CaptureRecording, 5000);
    QVERIFY(ui()->labelNameCameraClock->isVisible());
    QVERIFY(!ui()->buttonPhoto->isEnabled());
    savePicture(m_dialog.get(), "04-recording");
    QVERIFY2(driver.finish(30000), qPrintable(driver.report()));

    // Result page: Pass, values per eye, the history line.
    QTRY_COMPARE_WITH_TIMEOUT(ui()->stackedWidgetWithMenu->currentIndex(), int(WithMenuResult), 5000);
    QCOMPARE(base->currentIndex(), int(BaseMain));
    QVERIFY(ui()->labelResultPass->isVisible());
    QVERIFY(!ui()->labelResultRefer->isVisible());
    QCOMPARE(ui()->labelSPHL->text(), QStringLiteral("-0.25"));
    QCOMPARE(ui()->labelSPHR->text(), QStringLiteral("-0.50"));
    QCOMPARE(ui()->labelIPD->text(), QStringLiteral("62"));
    QVERIFY(ui()->buttonPhoto->isEnabled());
    savePicture(m_dialog.get(), "05-pass");
    // Kept now because the second screening sets a new test time; the older history row is
    // recognised by this one further down.
    const QString testTime = g_pData->m_dtTestTime.toString("yyyy-MM-dd hh:mm");
    QVERIFY(qAbs(g_pData->m_dtTestTime.secsTo(g_pData->getLocalTime())) < 120);
    // Compares the whole file, so exactly one line may have been written. The left eye's values
    // come before the right eye's.
    QCOMPARE(m_hub.root->read("/root/CAMCFG/result.txt"),
             ("Lily,Female,2019-05-04|" + testTime + ",-0.25,+0.25,5,-0.50,-0.25,5,62,Pass\n").toUtf8());

    // The uploaded video, as ffprobe reads it.
    const QJsonObject upload = lastUpload();
    QJsonObject video;
    // If no part has this name, video stays empty and the codec comparison fails.
    for (const QJsonValue& part : upload["parts"].toArray())
        if (part["name"].toString() == "pupil_video")
            video = part["ffprobe"].toObject();
    QCOMPARE(video["codec_name"].toString(), QStringLiteral("h264"));
    QCOMPARE(video["width"].toInt(), 1920);
    QCOMPARE(video["height"].toInt(), 1080);
    // However many frames a slow encoder got done: every frame the file
    // lists decodes.
    const QString frames = video["nb_read_frames"].toString();
    // The count must be above zero as well, since two missing values would be equal empty strings.
    QVERIFY2(frames.toInt() > 0 && frames == video["nb_frames"].toString(),
             qPrintable(frames + " of " + video["nb_frames"].toString()));
    QCOMPARE(video["format_name"].toString(), QStringLiteral("avi"));

    // The same child again from the result page, by the record button, after a
    // long recording and upload (20 s to the tick): a short idle afterwards
    // must not power off.
    g_pData->m_nClockShutdown = 1;
    QTimer* tick = m_dialog->findChild<QTimer*>();
    QObject longPass;
    // longPass is the context object: the connection ends when it goes out of scope with this
    // function.
    connect(tick, &QTimer::timeout, &longPass, [] {
        // Read once, so that both comparisons judge the same state even if it changes meanwhile.
        const int state = g_pData->m_nCaptureState;
        if (state == CaptureRecording || state == CaptureDone)
            g_now += 20;
    });
    const qint64 before = g_now;
    const int powerOffs = m_hub.root->recordedActions().filter("poweroff").size();
    // With AUTO still on, the held aim could start the recording before the button does.
    QTest::mouseClick(ui()->buttonFocusAuto, Qt::LeftButton);  // AUTO OFF again
    QTest::mouseClick(ui()->buttonCamera, Qt::LeftButton);
    QCOMPARE(base->currentIndex(), int(BaseCamera));
    QTRY_VERIFY_WITH_TIMEOUT(ui()->labelLineC1_2->isVisible(), 5000);
    driver.expect("UploadDlg", "");
    QTest::mouseClick(ui()->buttonPhoto, Qt::LeftButton);
    QVERIFY2(driver.finish(30000), qPrintable(driver.report()));
    QTRY_VERIFY_WITH_TIMEOUT(ui()->labelResultRefer->isVisible(), 5000);
    // Nothing driven by the tick may come between the hand-made timerShutdown calls below.
    tick->stop();
    // Makes the next check meaningful: the screening must have outlasted the one-minute limit.
    // Four ticks give 80 s; three give 60, which is not enough.
    QVERIFY2(g_now - before > 60, qPrintable(QString::number(g_now - before)));
    // Only 5 s idle, although more than 65 s have passed since the tap on the camera button.
    // Counting from that tap would power off here.
    g_now += 5;
    m_dialog->timerShutdown();
    QCOMPARE(m_hub.root->recordedActions().filter("poweroff").size(), powerOffs);
    // 5 + 61 = 66 s without activity is past the limit, so exactly one power-off is added.
    g_now += 61;
    m_dialog->timerShutdown();
    QCOMPARE(m_hub.root->recordedActions().filter("poweroff").size(), powerOffs + 1);
    // Reset before the tick runs again, because by g_now the one-minute limit has already passed.
    g_pData->m_nClockShutdown = -1;
    tick->start();
    QVERIFY(!ui()->labelResultPass->isVisible());
    savePicture(m_dialog.get(), "06-refer");

    // The history: search for the child, then her tests, newest first.
    QTest::mouseClick(ui()->buttonHistory, Qt::LeftButton);
    QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuHistory));
    driver.expect("KeypadDlg", "", [](QDialog* keypad) { typeOnKeypad(keypad, "Lily"); });
    QTest::mouseClick(ui()->editSearch, Qt::LeftButton);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
    QTest::mouseClick(ui()->buttonSearch, Qt::LeftButton);
    QAbstractItemModel* persons = ui()->tableViewSearchResult->model();
    // Two tests of the same name, sex and birthday make one person here and two rows on the detail
    // page.
    QCOMPARE(persons->rowCount(), 1);
    QCOMPARE(persons->index(0, 1).data().toString(), QStringLiteral("Lily"));
    QCOMPARE(persons->index(0, 2).data().toString(), QStringLiteral("Female"));
    QCOMPARE(persons->index(0, 3).data().toString(), QStringLiteral("2019-05-04"));
    savePicture(m_dialog.get(), "07-history");
    clickCell(ui()->tableViewSearchResult, 0, 1);
    QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuUserDetail));
    QCOMPARE(ui()->labelUserDetailName->text(), QStringLiteral("Lily"));
    QAbstractItemModel* tests = ui()->tableViewUserDetail->model();
    QCOMPARE(tests->rowCount(), 2);
    QCOMPARE(tests->index(0, 8).data().toString(), QStringLiteral("Refer"));
    QCOMPARE(tests->index(1, 8).data().toString(), QStringLiteral("Pass"));
    QCOMPARE(tests->index(1, 0).data().toString(), testTime);
    QCOMPARE(tests->index(0, 1).data().toString(), QStringLiteral("+5.00"));
    savePicture(m_dialog.get(), "08-detail");
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
}

QTEST_MAIN(TestScreeningFlow)
#include "tst_screeningflow.moc"
