#pragma once

#include "mainwindow/camerapage.h"
#include "mainwindow/updatescreens.h"
#include "report/btdevice.h"
#include "update/firmwareupgrader.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <atomic>

class QEvent;
class QKeyEvent;
class QLineEdit;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class Ui_MainDialog;
struct AimReadings;
class CameraThread;
class DeviceThread;
class VideoThread;
class HWThread;
class BtPrinterManager;
class ProgressDlg;
class PersonListModel;

// The device's only window: every screen is a page of its form. The 200 ms
// tick drives the start page, the idle time-outs and the pages that refresh
// themselves; the application-wide event filter records activity, wakes the
// screen and opens the on-screen keyboards.
class MainDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MainDialog(QWidget* parent = nullptr);
    ~MainDialog() override;

    // Seconds of the system clock, as time() gives them; tests replace it.
    using ClockFunction = qint64 (*)();
    static void setClock(ClockFunction clock);
    static qint64 now();
    // The capture state as the idle time-outs see it (the hub's); tests
    // replace it, so that no worker starts a pass on a state set for them.
    using CaptureStateFunction = int (*)();
    static void setCaptureState(CaptureStateFunction state);

    // Page steps of the tick.
    void timerPageStart();
    void timerShutdown();
    void timerPageCamera();
    void timerPageMain();
    void timerPageWifi();
    void timerInternetTime();
    void timerVersionCheck();

    // Page set-up.
    void tableViewWIFIInit();
    void pageSearchInit();
    void pageUserDetailInit();
    void pageMainInfoInputInit();
    void pageParameterInit();
    void labelReferralInit();

    // Opens the low-battery box after the current handler has returned, so
    // that a tick step never waits inside a modal box.
    void postLowBatteryWarning();

    Ui_MainDialog* ui() const { return m_pUi; }

    // ---- Screening, camera, result and history screens
    // (maindialog_screening.cpp, _camera.cpp, _result.cpp, _history.cpp)
    void pageCameraInit();
    void autoStartCamera();
    // fromTick: a failure box is shown after the tick has returned.
    void beginTakePhoto(bool fromTick = false);
    void pageResultShow();

private slots:
    void showVideoFileOpenFailed();

private:
    // Opens the camera and shows the camera page, or says it failed.
    void openCameraPage();
    // Previews and aims from now on.
    void startCameraPreview();
    // The aim readings as the page shows them.
    AimReadings aimReadings() const;
    void switchFlashOff();
    void setCameraButtonsEnabled(bool enabled);
    void sendResultMail(bool automatic);
    void printWith(int operation);
    QList<QByteArray> selectedKeys() const;
    void showPersonDetail(int row);
    PassWait m_cameraPassWait;
    PreviewLight m_previewLight;
    QIcon m_iconMarkOn;
    QIcon m_iconMarkOff;

public:
    // ---- (end of screening and history)

signals:
    void bindBtPrinterRequest(const QString& mac, int channel);

public slots:
    void camera_thread_slot(int event);
    void video_thread_slot(int event);
    void device_thread_slot(QString event);
    void onSendVideoReportTimeout();
    void onBtScanResult(QList<BtDevice> devices);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private slots:
    void on_timer();
    void showLowBatteryWarning();

    // Firmware updater.
    void on_updateCheckCompleted(bool hasUpdate, QString newVersion, FirmwareVersion firmware);
    void on_downloadProgress(qint64 bytesReceived, qint64 bytesTotal, int percentage);
    void on_upgradeCompleted(bool success);
    void on_upgradeErrorOccurred(FirmwareUpgrader::ErrorCode code, QString message);

    // Menu row and navigation.
    void on_buttonSetup_clicked();
    void on_buttonSetupReturn_clicked();
    void on_buttonHistoryReturn_clicked();
    void on_buttonHome_clicked();
    void on_buttonReturn_clicked();
    void on_buttonReboot_clicked();
    void on_buttonCamera_pressed();
    void on_buttonCamera_released();
    void on_buttonHistory_pressed();
    void on_buttonHistory_released();
    void on_buttonHome_pressed();
    void on_buttonHome_released();
    void on_buttonSetup_pressed();
    void on_buttonSetup_released();

    // Screening.
    void on_buttonMale_clicked();
    void on_buttonFemale_clicked();
    void on_buttonCamera_clicked();
    void on_buttonFlash_clicked();
    void on_buttonPhoto_clicked();
    void on_buttonFocusAuto_clicked();
    void on_buttonCameraReturn_clicked();
    void on_buttonMailResult_clicked();
    void on_buttonPrintResult_clicked();
    void on_buttonPrintTestpage_clicked();

    // History.
    void on_buttonHistory_clicked();
    void on_buttonSearch_clicked();
    void on_tableViewSearchResult_clicked(const QModelIndex& index);
    void on_buttonUserDetailReturn_clicked();
    void on_buttonSelectAll_clicked();
    void on_buttonSelectAll2_clicked();
    void on_buttonHistoryDelete_clicked();
    void on_buttonHistoryPhoto_clicked();
    void on_buttonHistoryExport_clicked();

    // Settings.
    void on_buttonFactory_clicked();
    void on_buttonFactory_2_clicked();
    void on_buttonSleepTime_clicked();
    void on_buttonSleepTime_2_clicked();
    void on_buttonSleepTimeReturn_clicked();
    void on_buttonClockScreen_clicked();
    void on_buttonClockShutdown_clicked();
    void on_buttonReferral_clicked();
    void on_buttonReferral_2_clicked();
    void on_buttonReferralReturn_clicked();
    void on_buttonMattaArnold_clicked();
    void on_buttonMattaArthur2_clicked();
    void on_buttonMattaMatta_clicked();
    void on_buttonArthur2Arnold_clicked();
    void on_buttonArthur2Matta_clicked();
    void on_buttonArthur2Arthur2_clicked();
    void on_buttonArnoldArnold_clicked();
    void on_buttonArnoldMatta_clicked();
    void on_buttonArnoldArthur2_clicked();
    void on_buttonZone_clicked();
    void on_buttonZone_2_clicked();
    void on_buttonTimeZone_clicked();
    void on_buttonTimeZoneReturn_clicked();
    void on_buttonCountry_clicked();
    void on_buttonCountry_2_clicked();
    void on_buttonCountryReturn_clicked();
    void on_buttonSelectUS_clicked();
    void on_buttonSelectUS2_clicked();
    void on_buttonSelectIndia_clicked();
    void on_buttonSelectIndia2_clicked();
    void on_buttonSelectChina_clicked();
    void on_buttonSelectChina2_clicked();
    void on_buttonSelectEnglish_clicked();
    void on_buttonSelectEnglish2_clicked();
    void on_buttonSelectChinese_clicked();
    void on_buttonSelectChinese2_clicked();
    void on_buttonSelectSpanish_clicked();
    void on_buttonSelectSpanish2_clicked();
    void on_buttonChinese_clicked();
    void on_buttonLanguageReturn_clicked();
    void on_buttonParam_clicked();
    void on_buttonParam_2_clicked();
    void on_buttonParamReturn_clicked();
    void on_buttonParamEmailReporting_clicked();
    void on_buttonParamPitchSub_clicked();
    void on_buttonParamPitchPlus_clicked();
    void on_buttonParamDistanceSub_clicked();
    void on_buttonParamDistancePlus_clicked();

    // Wi-Fi.
    void on_buttonWIFI_clicked();
    void on_buttonWIFI_2_clicked();
    void on_tableViewWireless_clicked(const QModelIndex& index);

    // Machine ID and printer.
    void on_buttonMachineID_clicked();
    void on_buttonMachineID_2_clicked();
    void on_buttonMachineIDReturn_clicked();
    void on_buttonPrintPrompt_clicked();
    void on_buttonPrinterSelect_clicked();

    // System update.
    void on_buttonUpdate_clicked();
    void on_buttonUpdate_2_clicked();

private:
    // Parts built from the other subsystems (maindialog_parts.cpp).
    enum MessageBoxButton { MessageBoxLeft = 0, MessageBoxMiddle = 1, MessageBoxRight = 2 };
    void createProgressAndUpdater();
    void createPrinterManager();
    void startPrinterScan(int milliseconds);
    void destroyOwnedParts();
    // Runs a modal message box; returns the button tapped (MessageBoxButton).
    int runMessageBox(const QString& title, const QString& message, const QString& left, const QString& middle,
                      const QString& right);
    // A message box with the one button "OK".
    void showNotice(const QString& title, const QString& message = QString());
    // Runs the text keyboard on a line edit, or on an object's text property.
    void runTextKeypad(QLineEdit* edit, QObject* object);
    void runDigitPad(QLineEdit* edit, int maxLength);

    // The printer and the worker threads, once the window has painted.
    void startWorkers();
    void cameraThreadInit();
    void videoThreadInit();
    void deviceThreadInit();
    // Opens the keyboard for a text field pressed; true when the press was one.
    bool openKeyboardFor(QObject* obj);
    void storeEmailAddress();
    void storeBirthday();
    void storePrinterID();
    void saveSettings();
    // A setting the hub holds too: the hub's value, then the settings-line
    // text, then the settings file.
    template <typename Hub, typename Value>
    void storeSetting(Hub& hub, const Value& value, QString& line, const QString& text)
    {
        hub = value;
        line = text;
        saveSettings();
    }
    template <typename Hub>
    void storeSetting(Hub& hub, int value, QString& line)
    {
        storeSetting(hub, value, line, QString::number(value));
    }
    void touched();

    QTimer* m_pTimer = nullptr;
    CameraThread* m_pCameraThread = nullptr;
    DeviceThread* m_pDeviceThread = nullptr;
    VideoThread* m_pVideoThread = nullptr;
    HWThread* m_pHWThread = nullptr;
    int m_nLastTouchTime = 0;
    PersonListModel* m_pModelHistory = nullptr;
    QStandardItemModel* m_pModelDetail = nullptr;
    QStandardItemModel* m_pModelWifi = nullptr;
    bool m_bLowBatteryWarn = false;
    bool m_bSelectAll = false;
    QStringList strFlag;
    Ui_MainDialog* m_pUi = nullptr;
    BtPrinterManager* m_pBtPrinterManager = nullptr;
    QList<BtDevice> m_listBtDevices;
    FirmwareUpgrader m_firmwareUpgrader;
    ProgressDlg* m_pProgressDlg = nullptr;

    // ---- Settings, status row, Wi-Fi, machine-ID and update screens
    // (maindialog_settings.cpp, _status.cpp, _wifi.cpp, _machineid.cpp, _update.cpp)
public:
    void labelTimeoutSettingShow();
    void pageTimeZoneInit();
    void pageCountryInit();
    void labelWirelessShow();
    void labelTimeShow();
    void labelBatteryShow();
    void tableViewWIFIShow();
    void pageMachineIDShow();
    void labelMachineIDShow();
    // The firmware updater, for tests that bound its transfers.
    FirmwareUpgrader& firmwareUpgrader() { return m_firmwareUpgrader; }

private:
    void selectRegion(int code);
    void selectLanguage(int language);
    void selectReferral(int code);
    // A calibration offset stepped by delta, saved in the line and the calibration file.
    void stepCalibration(std::atomic<int>& offset, QString& entry, class QLabel* value, int delta,
                         int (*stepped)(int, int));
    void joinSecuredNetwork(const QString& ssid);
    // True when a typed settings value can be stored; otherwise says why.
    bool acceptTypedValue(const QString& value);

    int m_nMainPageTicks = 0;
    int m_nStartPageTicks = 0;
    int m_nWifiPageTicks = 0;
    // Set while a tap on the update tile asks an upgrader that is checking or
    // downloading.
    bool m_bUpdateTapWhileBusy = false;
    UpdateScreens::BoxQueue m_updateBoxes;
    Q_INVOKABLE void showUpdateBoxes();
    // ---- (end of the settings screens)
};
