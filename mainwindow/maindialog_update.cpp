// The system update tile: check, consent, progress and outcome of the
// firmware upgrader.
#include "mainwindow/maindialog.h"

#include "core/devicesettings.h"
#include "core/gdata.h"
#include "dialogs/progressdlg.h"
#include "mainwindow/updatescreens.h"

#include <QDebug>

void MainDialog::on_buttonUpdate_clicked()
{
    const QString base = UpdateScreens::baseUrl(DeviceSettings::updateHost(),
                                                g_pData->getRegionString(g_pData->m_nRegion));
    m_firmwareUpgrader.setBaseUrl(base);
    // A busy upgrader refuses the check; while it checks or downloads, its
    // error box offers to stop (a stalled server would otherwise keep it busy).
    m_bUpdateTapWhileBusy = UpdateScreens::offersStop(m_firmwareUpgrader.currentState());
    m_firmwareUpgrader.checkForUpdate(g_pData->m_strVersion);
    m_bUpdateTapWhileBusy = false;
}

void MainDialog::on_updateCheckCompleted(bool hasUpdate, QString newVersion, FirmwareVersion)
{
    const UpdateScreens::Box box = UpdateScreens::checkResult(hasUpdate, newVersion);
    const int result = runMessageBox(box.title, box.message, box.left, box.middle, box.right);
    // Without an update the box only informs, so its answer is not used.
    if (!hasUpdate)
        return;
    qDebug() << "dlg.m_nResult: " << result;
    if (result != MessageBoxLeft)
        return;
    qDebug() << "Starting firmware upgrade to version" << newVersion;
    m_pProgressDlg->startProgress(tr("File is downloading, Please wait..."));
    m_firmwareUpgrader.startUpgrade();
}

void MainDialog::on_downloadProgress(qint64, qint64, int percentage)
{
    m_pProgressDlg->onProcessUpdate(percentage);
}

void MainDialog::on_upgradeCompleted(bool success)
{
    m_pProgressDlg->stopProgress();
    const UpdateScreens::Box box = UpdateScreens::outcome(success);
    if (success) {
        qDebug() << "Firmware upgrade completed successfully";
        // Shown inside the signal: the program ends one second after it is closed.
        runMessageBox(box.title, box.message, box.left, box.middle, box.right);
        return;
    }
    qWarning() << "Firmware upgrade failed";
    m_updateBoxes.push(box);
    // Queued, so the box opens from the event loop after this handler has returned, not inside the
    // upgrader's signal.
    QMetaObject::invokeMethod(this, "showUpdateBoxes", Qt::QueuedConnection);
}

void MainDialog::on_upgradeErrorOccurred(FirmwareUpgrader::ErrorCode code, QString message)
{
    qWarning() << "Firmware upgrade error:" << int(code) << message;
    const bool refused = m_bUpdateTapWhileBusy;
    // Cleared at once, so a second error within the same tap is not taken for a refusal as well.
    m_bUpdateTapWhileBusy = false;
    m_pProgressDlg->stopProgress();
    m_updateBoxes.push(UpdateScreens::error(message, refused));
    QMetaObject::invokeMethod(this, "showUpdateBoxes", Qt::QueuedConnection);
}

void MainDialog::showUpdateBoxes()
{
    // A call that arrives while a box is open returns here. The outer loop tests the queue again
    // after each box, so it also shows what was pushed meanwhile.
    if (m_updateBoxes.showing)
        return;
    m_updateBoxes.showing = true;
    while (!m_updateBoxes.isEmpty()) {
        const UpdateScreens::Box box = m_updateBoxes.take();
        const int result = runMessageBox(box.title, box.message, box.left, box.middle, box.right);
        if (box.cancelOnLeft && result == MessageBoxLeft)
            m_firmwareUpgrader.cancelOperation();
    }
    m_updateBoxes.showing = false;
}
