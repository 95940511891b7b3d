// Handlers and set-up of the screens that are still to be built. Each one is
// replaced by its screen's own code; until then it only names itself.
#include "mainwindow/maindialog.h"

#include <QDebug>

namespace {

// Supplies placeholder bodies for window handlers, so that the class links and its slots can be
// connected before a screen has code. The macro below turns one signature into a whole member
// function, which passes its own signature as text to this function. Running such a handler writes
// one debug line and changes no window state or setting.
void notBuiltYet(const char* handler)
{
    qDebug("screen handler not built yet: %s", handler);
}

} // namespace

// The signature is used twice, as code and, through #, as text: timerPageMain() becomes a void
// member that logs "timerPageMain()". Commas inside the signature's parentheses do not split the
// macro argument, so on_downloadProgress(qint64, qint64, int) passes as one. The return type is
// fixed, so only void members fit, and parameters need types but no names because the body does
// not use them.
#define PENDING_HANDLER(signature) \
    void MainDialog::signature { notBuiltYet(#signature); }

// Page steps of the tick and page set-up.
PENDING_HANDLER(timerPageMain())
PENDING_HANDLER(timerPageWifi())
PENDING_HANDLER(tableViewWIFIInit())
PENDING_HANDLER(pageParameterInit())
PENDING_HANDLER(labelReferralInit())

// Thread signals.
PENDING_HANDLER(device_thread_slot(QString))
PENDING_HANDLER(onBtScanResult(QList<BtDevice>))

// Settings.
PENDING_HANDLER(on_buttonFactory_clicked())
PENDING_HANDLER(on_buttonSleepTime_clicked())
PENDING_HANDLER(on_buttonSleepTimeReturn_clicked())
PENDING_HANDLER(on_buttonClockScreen_clicked())
PENDING_HANDLER(on_buttonClockShutdown_clicked())
PENDING_HANDLER(on_buttonReferral_clicked())
PENDING_HANDLER(on_buttonReferralReturn_clicked())
PENDING_HANDLER(on_buttonMattaArnold_clicked())
PENDING_HANDLER(on_buttonMattaArthur2_clicked())
PENDING_HANDLER(on_buttonMattaMatta_clicked())
PENDING_HANDLER(on_buttonArthur2Arnold_clicked())
PENDING_HANDLER(on_buttonArthur2Matta_clicked())
PENDING_HANDLER(on_buttonArthur2Arthur2_clicked())
PENDING_HANDLER(on_buttonArnoldArnold_clicked())
PENDING_HANDLER(on_buttonArnoldMatta_clicked())
PENDING_HANDLER(on_buttonArnoldArthur2_clicked())
PENDING_HANDLER(on_buttonZone_clicked())
PENDING_HANDLER(on_buttonTimeZone_clicked())
PENDING_HANDLER(on_buttonTimeZoneReturn_clicked())
PENDING_HANDLER(on_buttonCountry_clicked())
PENDING_HANDLER(on_buttonCountryReturn_clicked())
PENDING_HANDLER(on_buttonSelectUS_clicked())
PENDING_HANDLER(on_buttonSelectIndia_clicked())
PENDING_HANDLER(on_buttonSelectChina_clicked())
PENDING_HANDLER(on_buttonSelectEnglish_clicked())
PENDING_HANDLER(on_buttonSelectChinese_clicked())
PENDING_HANDLER(on_buttonSelectSpanish_clicked())
PENDING_HANDLER(on_buttonChinese_clicked())
PENDING_HANDLER(on_buttonLanguageReturn_clicked())
PENDING_HANDLER(on_buttonParam_clicked())
PENDING_HANDLER(on_buttonParamReturn_clicked())
PENDING_HANDLER(on_buttonParamEmailReporting_clicked())
PENDING_HANDLER(on_buttonParamPitchSub_clicked())
PENDING_HANDLER(on_buttonParamPitchPlus_clicked())
PENDING_HANDLER(on_buttonParamDistanceSub_clicked())
PENDING_HANDLER(on_buttonParamDistancePlus_clicked())

// Wi-Fi.
PENDING_HANDLER(on_buttonWIFI_clicked())
PENDING_HANDLER(on_tableViewWireless_clicked(const QModelIndex&))

// Machine ID and printer.
PENDING_HANDLER(on_buttonMachineID_clicked())
PENDING_HANDLER(on_buttonMachineIDReturn_clicked())
PENDING_HANDLER(on_buttonPrintPrompt_clicked())
PENDING_HANDLER(on_buttonPrinterSelect_clicked())

// System update.
PENDING_HANDLER(on_buttonUpdate_clicked())
PENDING_HANDLER(on_updateCheckCompleted(bool, QString, FirmwareVersion))
PENDING_HANDLER(on_downloadProgress(qint64, qint64, int))
PENDING_HANDLER(on_upgradeCompleted(bool))
PENDING_HANDLER(on_upgradeErrorOccurred(FirmwareUpgrader::ErrorCode, QString))
