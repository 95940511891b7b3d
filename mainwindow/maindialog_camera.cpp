// The camera page: preview, aim indicators, flash, automatic start, the
// recording and the upload that follows it.
#include "mainwindow/maindialog.h"

#include "core/camcfg.h"
#include "core/gdata.h"
#include "dialogs/uploaddlg.h"
#include "mainwindow/aimindicator.h"
#include "mainwindow/autostart.h"
#include "mainwindow/mainpages.h"
#include "mainwindow/previewimage.h"
#include "ui_maindialog.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>


using namespace MainPages;

namespace {

// Runs the camera page around g_pData->m_nCaptureState, which moves from preview to recording,
// done and idle. pageCameraInit starts the preview, or leaves that to timerPageCamera, which also
// refreshes the aim indicators and feeds the automatic start. The photo button and the tick both
// end in beginTakePhoto, which sets the recording state last. video_thread_slot acts once the
// state reads CaptureDone: it runs the upload, then shows the result page or returns to the
// preview.
void showAimHeld(Ui_MainDialog* ui, bool held)
{
    // These ten marks and labelLineDOF exclude each other: while the aim is held the marks show
    // and the line is hidden, otherwise the reverse.
    QLabel* heldMarks[] = {ui->labelLineC1_2,   ui->labelLineC2_2,   ui->labelLineLT1_2, ui->labelLineLT2_2,
                           ui->labelLineRT1_2,  ui->labelLineRT2_2,  ui->labelLineLB1_2, ui->labelLineLB2_2,
                           ui->labelLineRB1_2,  ui->labelLineRB2_2};
    for (QLabel* mark : heldMarks)
        mark->setVisible(held);
    ui->labelLineDOF->setVisible(!held);
}

// Writes the value of the pair that shows and hides the other pair.
void showPair(QLabel* caption, QLabel* value, QLabel* redCaption, QLabel* redValue, const QString& text, bool red)
{
    (red ? redValue : value)->setText(text);
    // The text is already written at this point, so the pair that appears shows the new value at
    // once. With red true, caption and value vanish and only the red pair is left.
    caption->setVisible(!red);
    value->setVisible(!red);
    redCaption->setVisible(red);
    redValue->setVisible(red);
}

} // namespace

void MainDialog::pageCameraInit()
{
    Ui_MainDialog* ui = m_pUi;
    ui->labelNameValue->setText(g_pData->m_strName);
    ui->labelBrightnessValue->setText(QString::number(g_pData->m_nExposure));
    ui->labelSharpnessValue->setText(QString::number(g_pData->m_nSharpness));

    // beginTakePhoto hides these lines, so each opening of the page puts them back. The page then
    // starts as not held until a tick has evaluated the readings.
    ui->labelLineC1->show();
    ui->labelLineC2->show();
    showAimHeld(ui, false);
    ui->labelNameCameraClock->hide();

    g_pData->m_nAutoStartCount = 0;
    ui->buttonFocusAuto->setText(g_pData->m_bAutoStart ? tr("AUTO ON") : tr("AUTO OFF"));
    m_previewLight.reset(g_pData->m_nExposure);

    // During the pass of the start the page waits, its buttons off, and the
    // tick starts the preview once that pass has ended.
    if (m_cameraPassWait.open(g_pData->m_nCaptureState))
        startCameraPreview();
    else
        setCameraButtonsEnabled(false);
}

// Called from pageCameraInit or, after a wait, from the tick. The preview request comes last, when
// the count and the state are already set.
void MainDialog::startCameraPreview()
{
    setCameraButtonsEnabled(true);
    g_pData->m_nAutoStartCount = 0;
    g_pData->m_nCaptureState = CapturePreview;
    g_pData->m_bPreviewRequest = true;
}

// Shows one preview frame and, while recording, updates the countdown. It also hands the camera
// thread its next turn, so the request flag must be set again on every path through here.
void MainDialog::camera_thread_slot(int)
{
    QLabel* photo = m_pUi->labelPhoto;
    // The flag stays down while the shared preview buffer is read, because the camera thread
    // prepares the next picture once it is set.
    g_pData->m_bPreviewRequest = false;
    const QImage image = PreviewImage::wrap(g_pData->m_pPreviewBuf.load(), g_pData->m_nPreviewWidth,
                                            g_pData->m_nPreviewHeight, photo->height());
    // A null image leaves the previous picture on the label.
    if (!image.isNull())
        photo->setPixmap(QPixmap::fromImage(image));
    // Brightness is taken over in the preview state only, so frames shown during a recording do
    // not alter the value that the aim and flash tests use.
    if (g_pData->m_nCaptureState == CapturePreview)
        m_previewLight.shown(g_pData->m_nPreviewBrightness, g_pData->m_bPreviewLit);
    // Paces the camera thread: it prepares the next preview once this is set.
    QThread::msleep(15);
    g_pData->m_bPreviewRequest = true;

    if (g_pData->m_nCaptureState == CaptureRecording) {
        // The text comes from the time elapsed since the start of the recording. An empty one
        // keeps what the clock shows, at first the "3" set by beginTakePhoto.
        const QString count = AutoStart::countdownText(static_cast<long long>(now())
                                                       - g_pData->m_nRecordStartTime.load());
        if (!count.isEmpty())
            m_pUi->labelNameCameraClock->setText(count);
    }
}

// Gathers one set of readings for both the indicators and the automatic start. Brightness comes
// from m_previewLight, as in the flash and photo buttons, so all of them judge the same value.
AimReadings MainDialog::aimReadings() const
{
    AimReadings readings;
    readings.distance = g_pData->m_nDistance;
    readings.pitch = g_pData->m_nPitch;
    readings.brightness = m_previewLight.brightness();
    readings.flashOn = g_pData->m_bFlashOn;
    return readings;
}

void MainDialog::timerPageCamera()
{
    if (m_pUi->stackedWidgetBase->currentIndex() != BaseCamera)
        return;
    // startCameraPreview sets CapturePreview, so the test below passes and the indicators are
    // refreshed in this same tick.
    if (m_cameraPassWait.ended(g_pData->m_nCaptureState))
        startCameraPreview();
    // Without this stop, showAimHeld would bring back lines that beginTakePhoto hid for the
    // recording.
    if (g_pData->m_nCaptureState != CapturePreview)
        return;
    Ui_MainDialog* ui = m_pUi;
    const AimIndicators shown = AimIndicator::evaluate(aimReadings());

    showPair(ui->labelDistance, ui->labelDistanceValue, ui->labelDistanceRed, ui->labelDistanceValueRed,
             shown.distanceText, shown.distanceRed);
    showPair(ui->labelBrightness, ui->labelBrightnessValue, ui->labelBrightnessRed, ui->labelBrightnessValueRed,
             shown.brightnessText, shown.brightnessRed);
    ui->labelSharpnessValue->setText(QString::number(g_pData->m_nPreviewSharpness));
    showPair(ui->labelPitch, ui->labelPitchValue, ui->labelPitchRed, ui->labelPitchValueRed, shown.pitchText,
             shown.pitchRed);
    // When the bar is not to move it keeps its last position.
    if (shown.moveBar)
        ui->labelLineDOF->setGeometry(AimIndicator::kBarX, shown.barY, AimIndicator::kBarWidth,
                                      AimIndicator::kBarHeight);
    showAimHeld(ui, shown.held);

    // Must stay after the indicator updates: a start from here hides the aim lines, and a later
    // showAimHeld would show some of them again.
    if (g_pData->m_bAutoStart)
        autoStartCamera();
}

void MainDialog::autoStartCamera()
{
    const AutoStart::Step step = AutoStart::next(g_pData->m_nAutoStartCount,
                                                 g_pData->m_nCaptureState == CapturePreview,
                                                 AimIndicator::held(aimReadings()));
    // The new count is stored before a start, because beginTakePhoto resets it to 0 and that reset
    // has to be the last write.
    g_pData->m_nAutoStartCount = step.count;
    if (step.start)
        beginTakePhoto(true);
}

void MainDialog::switchFlashOff()
{
    g_pData->m_bFlashOn = false;
    m_pUi->buttonFlash->setIcon(QIcon(QStringLiteral(":/png/flashon_off@2x.png")));
    g_pData->FlashOff();
}

// Switching off is possible at any brightness. Switching on needs ambient light that is in range
// for the flash-off case.
void MainDialog::on_buttonFlash_clicked()
{
    if (g_pData->m_bFlashOn) {
        switchFlashOff();
    } else if (AimIndicator::lightInRange(m_previewLight.brightness(), false)) {
        g_pData->m_bFlashOn = true;
        m_pUi->buttonFlash->setIcon(QIcon(QStringLiteral(":/png/flashon@2x.png")));
        g_pData->FlashOn();
    } else {
        showNotice(tr("Please lower the ambient brightness to below 20"));
    }
}

void MainDialog::on_buttonPhoto_clicked()
{
    // The distance is not tested by hand.
    if (!AimIndicator::pitchInRange(g_pData->m_nPitch))
        showNotice(tr("Please move the cross sign to the center"));
    else if (AimIndicator::lightInRange(m_previewLight.brightness(), g_pData->m_bFlashOn))
        beginTakePhoto();
    else
        showNotice(tr("Please lower the ambient brightness to below 20"));
}

// Restarts the count, so steps gathered before the switch do not carry over, and saves the choice
// as "1" or "0" in the settings.
void MainDialog::on_buttonFocusAuto_clicked()
{
    const bool on = !g_pData->m_bAutoStart;
    g_pData->m_bAutoStart = on;
    g_pData->m_nAutoStartCount = 0;
    m_pUi->buttonFocusAuto->setText(on ? tr("AUTO ON") : tr("AUTO OFF"));
    g_pData->m_pCamCfg->m_strAutoStart = on ? QStringLiteral("1") : QStringLiteral("0");
    saveSettings();
}

// The return button is among them, so the page cannot be left by it while a recording runs.
void MainDialog::setCameraButtonsEnabled(bool enabled)
{
    QPushButton* buttons[] = {m_pUi->buttonFocusAuto, m_pUi->buttonFlash, m_pUi->buttonPhoto,
                              m_pUi->buttonCameraReturn};
    for (QPushButton* button : buttons)
        button->setEnabled(enabled);
}

void MainDialog::beginTakePhoto(bool fromTick)
{
    // While recording the camera driver drives the infrared light itself.
    if (g_pData->m_bFlashOn)
        switchFlashOff();
    // The file is opened before the page changes. On failure the state stays as it was and the
    // buttons stay enabled; only the flash has been switched off.
    if (g_pData->AVIFileOpen() != 1) {
        // A box opened inside the tick would stop the tick while it is open.
        if (fromTick)
            QMetaObject::invokeMethod(this, "showVideoFileOpenFailed", Qt::QueuedConnection);
        else
            showVideoFileOpenFailed();
        return;
    }
    Ui_MainDialog* ui = m_pUi;
    g_pData->m_nAutoStartCount = 0;
    setCameraButtonsEnabled(false);
    g_pData->H264Emptyqueue();
    ui->labelLineC1->hide();
    ui->labelLineC2->hide();
    ui->labelLineC1_2->hide();
    ui->labelLineC2_2->hide();
    ui->labelLineDOF->hide();
    ui->labelNameCameraClock->setText(QStringLiteral("3"));
    ui->labelNameCameraClock->show();
    // Set last, once the queue is emptied and the clock shows its first number.
    g_pData->m_nCaptureState = CaptureRecording;
}

// beginTakePhoto also calls this by its name as a string, so it has to remain a slot or invokable
// method under exactly this name.
void MainDialog::showVideoFileOpenFailed()
{
    showNotice(tr("Error"), tr("Vedio File Open Failed!"));
}

void MainDialog::on_buttonCameraReturn_clicked()
{
    if (g_pData->m_bFlashOn)
        switchFlashOff();
    // A pass still waited for ends idle by itself.
    if (m_cameraPassWait.waiting())
        m_cameraPassWait.cancel();
    else
        g_pData->m_nCaptureState = CaptureIdle;
    m_pUi->stackedWidgetBase->setCurrentIndex(BaseMain);
}

// Signals that arrive in another state are ignored. The state stays CaptureDone while the upload
// box is open, which keeps the tick from updating the aim display behind it.
void MainDialog::video_thread_slot(int)
{
    if (g_pData->m_nCaptureState != CaptureDone)
        return;
    Ui_MainDialog* ui = m_pUi;
    // Undoes the hiding done by beginTakePhoto. labelLineDOF is left to showAimHeld, which decides
    // on it in the next preview tick.
    ui->labelLineC1->show();
    ui->labelLineC2->show();
    ui->labelLineC1_2->show();
    ui->labelLineC2_2->show();
    ui->labelNameCameraClock->hide();

    UploadDlg upload(nullptr);
    upload.m_nType = UploadDlg::TypeUploadVideo;
    upload.exec();
    // However long the recording and the upload took, the idle time-outs
    // count from their end.
    touched();

    setCameraButtonsEnabled(true);
    if (upload.m_bResult) {
        // Idle is set before the result page opens. The report slot follows from the event loop
        // half a second later, so this slot returns first.
        g_pData->m_nCaptureState = CaptureIdle;
        pageResultShow();
        QTimer::singleShot(500, this, SLOT(onSendVideoReportTimeout()));
        return;
    }
    showNotice(tr("Error"), g_pData->m_strPhotoResult);
    // The preview resumes only after the operator has closed the error notice.
    g_pData->m_nCaptureState = CapturePreview;
}
