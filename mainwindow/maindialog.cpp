#include "mainwindow/maindialog.h"

#include "core/camcfg.h"
#include "core/gdata.h"
#include "mainwindow/entrycheck.h"
#include "mainwindow/firstpaint.h"
#include "mainwindow/formstyle.h"
#include "mainwindow/mainpages.h"
#include "network/cmdutil.h"
#include "ui_maindialog.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>

#include <ctime>

using namespace MainPages;

namespace {

qint64 systemClock()
{
    return static_cast<qint64>(::time(nullptr));
}

// Must count in seconds, since timerShutdown compares its differences with minutes times 60.
MainDialog::ClockFunction g_clock = systemClock;

int hubCaptureState()
{
    return g_pData->m_nCaptureState.load();
}

MainDialog::CaptureStateFunction g_captureState = hubCaptureState;

const char kTextFieldLook[] = "color:rgb(136, 138, 133); font-size: 28pt";

bool isRecordingOrUploading()
{
    const int state = g_captureState();
    return state == CaptureRecording || state == CaptureDone;
}

} // namespace

void MainDialog::setClock(ClockFunction clock)
{
    // A null function brings the system clock back, so now() has something to call.
    g_clock = clock ? clock : systemClock;
}

void MainDialog::setCaptureState(CaptureStateFunction state)
{
    g_captureState = state ? state : hubCaptureState;
}

qint64 MainDialog::now()
{
    return g_clock();
}

MainDialog::MainDialog(QWidget* parent)
    : QDialog(parent)
    , m_pUi(new Ui_MainDialog)
{
    m_pUi->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Must follow setupUi, because it walks the finished widget tree; the dialog owns it as its
    // parent.
    new FormLooks(this);

    m_pUi->labelVersion->setText(g_pData->m_strVersion);

    tableViewWIFIInit();
    pageSearchInit();
    pageUserDetailInit();
    pageMainInfoInputInit();
    pageParameterInit();

    createProgressAndUpdater();
    createPrinterManager();

    const CamCfg* cfg = g_pData->m_pCamCfg;
    qDebug() << "PrinterType: " << cfg->m_strPrinterType << " ID.length(): " << cfg->m_strBtPrinterID.length();

    m_pTimer = new QTimer(this);
    connect(m_pTimer, SIGNAL(timeout()), this, SLOT(on_timer()));
    m_pTimer->start(200);

    // Neither the first page nor its painting needs the printer or the
    // workers; started beside it, their first allocations slow it down.
    new AfterFirstPaint(this, [this] { startWorkers(); });

    // Installed on the application, the filter gets events before the widgets they are meant for,
    // so it can hold back a press.
    g_pData->m_pApplication->installEventFilter(this);
    g_pData->FlashOff();
}

// Called through AfterFirstPaint, so nothing in the constructor may count on the threads running
// yet.
void MainDialog::startWorkers()
{
    const CamCfg* cfg = g_pData->m_pCamCfg;
    if (cfg->m_strPrinterType == QLatin1String("bt")) {
        // Only an ID of exactly 17 characters is bound directly; any other length, an empty ID
        // included, starts a scan.
        if (cfg->m_strBtPrinterID.length() == 17)
            emit bindBtPrinterRequest(cfg->m_strBtPrinterID, 1);
        else
            startPrinterScan(5000);
    }
    cameraThreadInit();
    videoThreadInit();
    deviceThreadInit();
}

MainDialog::~MainDialog()
{
    // The filter goes first and the form last, since eventFilter reads m_pUi for each press.
    if (g_pData && g_pData->m_pApplication)
        g_pData->m_pApplication->removeEventFilter(this);
    destroyOwnedParts();
    delete m_pUi;
}

void MainDialog::on_timer()
{
    timerPageStart();
    timerShutdown();
    timerPageCamera();
    timerPageMain();
    timerPageWifi();
}

void MainDialog::timerPageStart()
{
    if (m_pUi->stackedWidgetBase->currentIndex() != BaseStart)
        return;
    if (g_pCmdUtil->wireless_is_connected()) {
        m_pUi->stackedWidgetBase->setCurrentIndex(BaseMain);
    } else if (m_nStartPageTicks > 10) {
        m_pUi->stackedWidgetBase->setCurrentIndex(BaseWifi);
        g_pData->m_bWifiRefresh = true;
    }
    qDebug("times = %d", m_nStartPageTicks);
    ++m_nStartPageTicks;
}

void MainDialog::timerShutdown()
{
    // Before the sync the clock may still jump, and a jump would count as idle time.
    if (!g_pData->m_bTimeSynced)
        return;
    const int current = static_cast<int>(now());
    // Zero means that no time was noted yet. The count starts at this tick; otherwise the whole
    // clock value would be taken as idle time.
    if (m_nLastTouchTime == 0) {
        m_nLastTouchTime = current;
        return;
    }
    // A recording and its upload count as activity: switching off there
    // would lose the test.
    if (isRecordingOrUploading()) {
        m_nLastTouchTime = current;
        return;
    }
    const int idle = current - m_nLastTouchTime;
    const int shutdownMinutes = g_pData->m_nClockShutdown;
    const int screenMinutes = g_pData->m_nClockScreen;
    // The minutes come from the settings file: any negative value means
    // never, and the product is taken in 64 bits so a huge one cannot wrap.
    const auto beyond = [idle](int minutes) { return minutes >= 0 && idle > qint64(minutes) * 60; };
    // A setting of 5 gives a limit of 300 seconds: 300 idle seconds keep the device on, 301 switch
    // it off. Zero is a real limit, passed after one idle second.
    if (beyond(shutdownMinutes)) {
        qDebug("shutdown %d %d %d", idle, m_nLastTouchTime, shutdownMinutes);
        g_pCmdUtil->poweroff();
        return;
    }
    // Without the m_bScreenOn test the call would be repeated at every tick past the limit.
    if (g_pData->m_bScreenOn && beyond(screenMinutes)) {
        qDebug("screenOff %d %d %d", idle, m_nLastTouchTime, screenMinutes);
        g_pData->screenOff();
    }
}

void MainDialog::timerInternetTime()
{
    g_pData->timerInternetTime();
}

void MainDialog::timerVersionCheck() {}

void MainDialog::touched()
{
    // A time from before the sync is not stored, so idle time is not measured from it.
    if (g_pData->m_bTimeSynced)
        m_nLastTouchTime = static_cast<int>(now());
}

bool MainDialog::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        touched();
        // The press that wakes the screen is consumed, so it cannot also work a button the user
        // could not see. The touch is noted before, or the next tick could find the old idle time
        // and switch the screen off again.
        if (!g_pData->m_bScreenOn) {
            g_pData->screenOn();
            return true;
        }
        if (openKeyboardFor(obj))
            return true;
    } else if (event->type() == QEvent::Show && obj == this) {
        qDebug("QEvent::Show");
        // The filter sees the Show events of other widgets as well, hence the test for the dialog
        // itself.
        labelReferralInit();
    }
    return QObject::eventFilter(obj, event);
}

// Returns true when obj is one of the typed fields, which makes eventFilter swallow the press. The
// store methods read the field right after the keypad call, so that call must not return before
// the typing has ended.
bool MainDialog::openKeyboardFor(QObject* obj)
{
    Ui_MainDialog* ui = m_pUi;
    if (obj == ui->editName) {
        if (ui->editName->text() == tr("Please enter your name")) {
            ui->editName->setText(QString());
            ui->editName->setStyleSheet(QString::fromLatin1(kTextFieldLook));
        }
        runTextKeypad(ui->editName, nullptr);
        return true;
    }
    if (obj == ui->labelParamEmailAddressValue) {
        const QString text = ui->labelParamEmailAddressValue->text();
        // The English text is tested beside the translated one, so a placeholder left in English
        // is also cleared under another language.
        if (text == QLatin1String("Please Input Email") || text == tr("Please Input Email"))
            ui->labelParamEmailAddressValue->clear();
        runTextKeypad(nullptr, ui->labelParamEmailAddressValue);
        storeEmailAddress();
        return true;
    }
    if (obj == ui->editSearch) {
        runTextKeypad(ui->editSearch, nullptr);
        return true;
    }
    if (obj == ui->editDate) {
        if (ui->editDate->text() == tr("Year-Month-Date")) {
            // The mask has ten characters, the length given to runDigitPad, and its dashes stand
            // where storeBirthday expects them. Left unfilled, it does not parse as a date.
            ui->editDate->setText(QStringLiteral("____-__-__"));
            ui->editDate->setStyleSheet(QString::fromLatin1(kTextFieldLook));
        }
        runDigitPad(ui->editDate, 10);
        storeBirthday();
        return true;
    }
    if (obj == ui->editPrinterID) {
        if (ui->editPrinterID->text() == tr("Please enter printer ID"))
            ui->editPrinterID->setText(QString());
        runTextKeypad(ui->editPrinterID, nullptr);
        storePrinterID();
        return true;
    }
    return false;
}

void MainDialog::storeEmailAddress()
{
    CamCfg* cfg = g_pData->m_pCamCfg;
    const QString address = m_pUi->labelParamEmailAddressValue->text();
    qDebug("Email Address: %s", qUtf8Printable(address));
    // A refused address leaves the stored one as it was, and the page is set up again.
    if (!acceptTypedValue(address)) {
        pageParameterInit();
        return;
    }
    cfg->m_strEmailAddress = address;
    // Empty is a valid entry: it also turns email reporting off, so that the setting, its icon and
    // the placeholder agree before the save.
    if (address.isEmpty()) {
        m_pUi->labelParamEmailAddressValue->setText(tr("Please Input Email"));
        cfg->m_strEmailReporting = QStringLiteral("0");
        m_pUi->buttonParamEmailReporting->setIcon(QIcon(QStringLiteral(":/pic/checkoff.jpg")));
    }
    saveSettings();
}

void MainDialog::storeBirthday()
{
    g_pData->m_dateBirthday = EntryCheck::birthdayFrom(m_pUi->editDate->text(), g_pData->getLocalTime().date());
    if (!g_pData->m_dateBirthday.isValid())
        showNotice(tr("Error"), tr("Date is not valid!"));
}

void MainDialog::storePrinterID()
{
    CamCfg* cfg = g_pData->m_pCamCfg;
    const QString id = m_pUi->editPrinterID->text().trimmed();
    if (!acceptTypedValue(id)) {
        pageMachineIDShow();
        return;
    }
    // Every type other than "bt" keeps its ID in the network field, so each kind of printer
    // retains its own.
    if (cfg->m_strPrinterType == QLatin1String("bt"))
        cfg->m_strBtPrinterID = id;
    else
        cfg->m_strNetPrinterID = id;
    saveSettings();
}

void MainDialog::saveSettings()
{
    // Callers change the fields of m_pCamCfg before this call; a later change waits for the next
    // save.
    g_pData->m_pCamCfg->dogenCurrentCFG();
    g_pData->m_pCamCfg->saveCFG2File();
}

void MainDialog::keyPressEvent(QKeyEvent* event)
{
    // A key does not pass through the mouse branch of eventFilter, so it notes the activity and
    // wakes the screen here.
    if (event->key() == Qt::Key_PowerDown) {
        touched();
        if (!g_pData->m_bScreenOn)
            g_pData->screenOn();
    }
    // Every key is swallowed: the dialog's own handling would close it on Escape.
    event->accept();
}

void MainDialog::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

void MainDialog::postLowBatteryWarning()
{
    // Queued, so the caller does not wait for the message box, which opens in the dialog's own
    // thread. The method is found by its name at run time, so renaming it means changing this
    // string too.
    QMetaObject::invokeMethod(this, "showLowBatteryWarning", Qt::QueuedConnection);
}

void MainDialog::showLowBatteryWarning()
{
    showNotice(tr("Low Battery"), tr("20% battery remaining"));
}

void MainDialog::on_buttonSetup_clicked()
{
    // The outer stack picks the area without the menu and the inner one the page in it; both are
    // needed to show the setup page.
    m_pUi->stackedWidgetMain->setCurrentIndex(MainNoMenu);
    m_pUi->stackedWidgetNoMenu->setCurrentIndex(NoMenuSetup);
}

void MainDialog::on_buttonSetupReturn_clicked()
{
    // Only the outer stack changes, so the menu area comes back with the page its own stack last
    // held.
    m_pUi->stackedWidgetMain->setCurrentIndex(MainWithMenu);
}

void MainDialog::on_buttonHistoryReturn_clicked()
{
    m_pUi->stackedWidgetMain->setCurrentIndex(MainWithMenu);
}

void MainDialog::on_buttonHome_clicked()
{
    // The entry page is set up again before it is shown, unlike on the way back from setup or
    // history.
    pageMainInfoInputInit();
    m_pUi->stackedWidgetMain->setCurrentIndex(MainWithMenu);
    m_pUi->stackedWidgetWithMenu->setCurrentIndex(WithMenuInfoInput);
}

void MainDialog::on_buttonReturn_clicked()
{
    m_pUi->stackedWidgetBase->setCurrentIndex(BaseMain);
}

void MainDialog::on_buttonReboot_clicked()
{
    // Powers the device off, whatever the slot's name says, and only after the left answer, "Yes";
    // the flash is turned off first.
    if (runMessageBox(tr("Power Off"), QString(), tr("Yes"), QString(), tr("No")) == MessageBoxLeft) {
        g_pData->FlashOff();
        g_pCmdUtil->poweroff();
    }
}

void MainDialog::on_buttonCamera_pressed() {}
void MainDialog::on_buttonCamera_released() {}
void MainDialog::on_buttonHistory_pressed() {}
void MainDialog::on_buttonHistory_released() {}
void MainDialog::on_buttonHome_pressed() {}
void MainDialog::on_buttonHome_released() {}
void MainDialog::on_buttonSetup_pressed() {}
void MainDialog::on_buttonSetup_released() {}

// Second widgets of a tile or an option: the same action as the first.
void MainDialog::on_buttonWIFI_2_clicked() { on_buttonWIFI_clicked(); }
// Forwarding keeps both widgets in step: a change to the first slot reaches the second one too.
void MainDialog::on_buttonFactory_2_clicked() { on_buttonFactory_clicked(); }
void MainDialog::on_buttonSleepTime_2_clicked() { on_buttonSleepTime_clicked(); }
void MainDialog::on_buttonReferral_2_clicked() { on_buttonReferral_clicked(); }
void MainDialog::on_buttonZone_2_clicked() { on_buttonZone_clicked(); }
void MainDialog::on_buttonUpdate_2_clicked() { on_buttonUpdate_clicked(); }
void MainDialog::on_buttonMachineID_2_clicked() { on_buttonMachineID_clicked(); }
void MainDialog::on_buttonCountry_2_clicked() { on_buttonCountry_clicked(); }
void MainDialog::on_buttonParam_2_clicked() { on_buttonParam_clicked(); }
void MainDialog::on_buttonSelectAll2_clicked() { on_buttonSelectAll_clicked(); }
void MainDialog::on_buttonSelectUS2_clicked() { on_buttonSelectUS_clicked(); }
void MainDialog::on_buttonSelectIndia2_clicked() { on_buttonSelectIndia_clicked(); }
void MainDialog::on_buttonSelectChina2_clicked() { on_buttonSelectChina_clicked(); }
void MainDialog::on_buttonSelectEnglish2_clicked() { on_buttonSelectEnglish_clicked(); }
void MainDialog::on_buttonSelectChinese2_clicked() { on_buttonSelectChinese_clicked(); }
void MainDialog::on_buttonSelectSpanish2_clicked() { on_buttonSelectSpanish_clicked(); }
