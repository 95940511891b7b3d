// The camera page opened while the video worker's own first recording pass
// of the start still runs: it waits for that pass, then previews, aims and
// counts for the automatic start as always.
#include "capture/videosyscalls.h"
#include "hub.h"
#include "mainwindow/maindialog.h"
#include "mainwindow/mainpages.h"
#include "screenfixture.h"
#include "standin/camera_standin.h"
#include "ui_maindialog.h"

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

} // namespace

class TestStartPass : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cameraTapDuringTheStartPass();

private:
    Ui_MainDialog* ui() const { return m_dialog->ui(); }

    MainWindowHub m_hub;
    std::unique_ptr<MainDialog> m_dialog;
};

void TestStartPass::initTestCase()
{
    m_hub.start();
    // Aimed by script: 97 cm, level.
    m_hub.root->write("/standin/i2c-0.script", "range 0 1095\n");
    m_hub.root->write("/standin/qmi8658.script", "0 0 1000 0 0 0 50\n");
    g_pData->m_nLedLoop = 1;
    // Two seconds of unlit frames first: the pass of the start lasts that
    // much longer than its few lit frames.
    camera()->setMarkers(QVector<int>(60, 0));
    m_dialog = std::make_unique<MainDialog>(nullptr);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
}

void TestStartPass::cleanupTestCase()
{
    m_dialog.reset();
}

void TestStartPass::cameraTapDuringTheStartPass()
{
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nCaptureState == CaptureRecording, 20000);
    g_pData->m_bTimeSynced = true;
    ui()->stackedWidgetBase->setCurrentIndex(BaseMain);
    ui()->stackedWidgetMain->setCurrentIndex(MainWithMenu);
    ui()->stackedWidgetWithMenu->setCurrentIndex(WithMenuInfoInput);
    ui()->editName->setText("Noah");
    ui()->editDate->setText("2019-05-04");
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CaptureRecording));
    QTest::mouseClick(ui()->buttonCamera, Qt::LeftButton);

    // The page is up and waits, its buttons off, while the pass runs.
    QCOMPARE(ui()->stackedWidgetBase->currentIndex(), int(BaseCamera));
    QCOMPARE(ui()->labelNameValue->text(), QStringLiteral("Noah"));
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CaptureRecording));
    for (QPushButton* b : {ui()->buttonFocusAuto, ui()->buttonFlash, ui()->buttonPhoto, ui()->buttonCameraReturn})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));

    // The pass ends (done, then idle): the page previews from then on.
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nCaptureState == CaptureDone, 20000);
    ui()->labelPhoto->clear();
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nCaptureState == CapturePreview
                                 && !ui()->labelPhoto->pixmap(Qt::ReturnByValue).isNull(),
                             10000);
    for (QPushButton* b : {ui()->buttonFocusAuto, ui()->buttonFlash, ui()->buttonPhoto, ui()->buttonCameraReturn})
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    // The indicators follow the sensors and the unlit previews.
    QTRY_VERIFY_WITH_TIMEOUT(ui()->labelLineC1_2->isVisible() && ui()->labelDistanceValue->text() == "97", 10000);
    QVERIFY(ui()->labelBrightnessValue->isVisible() && ui()->labelBrightnessValue->text().toInt() < 20);

    // The automatic start counts the held ticks again.
    m_dialog->findChild<QTimer*>()->stop();
    g_pData->m_bAutoStart = true;
    g_pData->m_nAutoStartCount = 0;
    for (int tick = 0; tick < 3; ++tick)
        m_dialog->timerPageCamera();
    QCOMPARE(g_pData->m_nAutoStartCount.load(), 3);
    g_pData->m_bAutoStart = false;
    QTest::mouseClick(ui()->buttonCameraReturn, Qt::LeftButton);
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CaptureIdle));
}

QTEST_MAIN(TestStartPass)
#include "tst_startpass.moc"
