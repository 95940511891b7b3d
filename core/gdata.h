#pragma once

#include "core/capturestate.h"
#include "core/regioncodes.h"
#include "core/sensorcalibration.h"
#include "core/wifilists.h"

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class QApplication;
class common;
class CamCfg;
class V4l2Device;
class cedarxutil;
class CameraSession;

enum CaptureState { CaptureIdle = 0, CapturePreview = 1, CaptureRecording = 2, CaptureDone = 3 };


// The data hub: one instance, g_pData, created at start-up and kept until the
// process ends. Fields touched by more than one thread are std::atomic.
// The destructor frees everything the hub made (tests, a clean exit); the
// worker threads must have ended before it runs.
class GData : public QObject
{
    Q_OBJECT
public:
    explicit GData(QObject* parent = nullptr);
    ~GData() override;

    void Init(QApplication* application);
    void InitData();
    void InitCommonAndConfig();
    void InitConfigParameter();
    QDateTime getLocalTime();
    // getLocalTime for a given system time and zone text (tested without a clock).
    static QDateTime localTimeFor(const QDateTime& systemTime, const QString& zone);

    // Wi-Fi lists: one consistent copy; replaced whole. The lock is never
    // held while a command runs.
    WifiLists wifiLists() const;
    void setWifiLists(const WifiLists& lists);

    // ---- Network and text helpers
    QString urldecode(const char* bytes);
    QString SSIDDecode(const QString& text);
    // The bytes SSIDDecode reads as UTF-8, before any decoding to text.
    QByteArray SSIDBytes(const QString& text);
    int hex2dec(char c);
    char dec2hex(short n);
    // ---- (end of helpers)

    // ---- Capture: camera, encoder, queue, AVI writer
    int V4l2DeviceOpen();
    int V4l2DeviceClose();
    int V4l2DevicePullFrame();
    int V4l2DevicePushFrame();
    int getCameraRetryCount();
    int setCameraRetryCount(int count);
    int RAW2H264();
    int RAW2IMG();
    int convert_raw_to_img_buffer_scale(unsigned char* src, unsigned char* dst, unsigned w, unsigned h,
                                        unsigned pw, unsigned ph);
    // RAW2IMG for a given frame, from any thread: copies its luma into the
    // display buffer and builds the preview and its measures on the way; the
    // frame may go back to the camera afterwards. False without a buffer.
    bool buildPreview(const unsigned char* frame);
    // The same in two steps: the copy of the luma (after which the frame may
    // go back), then the preview and its measures from that copy.
    bool copyPreviewFrame(const unsigned char* frame);
    bool buildPreviewFromCopy();
    int H264Enqueue();
    int H264Dequeue();
    // Waits until the queue holds a frame, at most `timeout`; true when it does.
    bool H264WaitForFrame(std::chrono::milliseconds timeout);
    void H264Emptyqueue();
    int AVIFileOpen();
    void AVIFileWrite();
    int AVIFileClose();
    // The queue record of this hub (created by the constructor).
    static struct OSAL_QUEUE& newH264QueueRecord();

    std::atomic<int> m_nFrameLength{0};
    struct OSAL_QUEUE& m_queueH264 = newH264QueueRecord();
    std::atomic<struct H264Frame*> m_pH264Frame{nullptr};
    std::atomic<struct avi_t*> m_pAviFile{nullptr};
    int m_nH264Capacity = 0;  // bytes of m_pH264Buf
    std::mutex m_queueWaitMutex;           // only for waking a waiting reader
    std::condition_variable m_queueFilled;  // a frame was queued
    // ---- (end of capture)

    // ---- Sensors, flash and power
    void FlashOn();
    void FlashOff();
    int getDOF();
    int initRangingSensor(int bus, unsigned char address);
    int getDistance();
    int screenOff();
    int screenOn();
    int getUSBPresentState();
    int getBatteryPercent();
    int getBatteryPresentState();
    // ---- (end of sensors)

    // ---- Upload, results, referral and history
    int uploadAVIFile();
    // The result values of an analysis reply; 1 when it carries a result.
    int readAnalysisReply(const QString& reply);
    QString toOpticFloat(QString text);
    void betterData();
    int getMonthofAge();
    // Age in months on the given day.
    int getMonthofAge(const QDate& today);
    int calculateReferral();
    int calculateMatta();
    int calculateArnold();
    int calculateArthur2();
    bool saveTestResult();
    QString readTestResult();
    bool saveDeleteResult(QString& text);
    // The history file's bytes as stored ("" when it cannot be read), and
    // its rewrite with the given bytes.
    QByteArray readTestRecords();
    bool saveDeleteResult(const QByteArray& bytes);
    bool getSensorCalibrationData(sensor_calibrate_data_t& data);
    bool setSensorCalibrationData(sensor_calibrate_data_t data);
    bool backupSensorCalibrationData();
    // Offsets as the sensors can use them (distance within +-10 m, pitch
    // within +-180 degrees); every offset read from a file is held to these,
    // so no reading overflows.
    static int clampDistanceOffset(qint64 millimetres);
    static int clampPitchOffset(qint64 degrees);
    // ---- (end of screening)

    // ---- Wi-Fi and network time
    QString getWIFIInfo();
    void getRSSI();
    // ssid is a name as shown (m_strListWifiSSID, m_strListSavedSSID): it
    // spells its bytes out, so the network joined is the one shown.
    bool addWIFI(QString ssid, QString psk);
    bool switchWIFI(QString ssid);
    bool deleteWIFI(QString ssid);
    // The same for a name given by its bytes.
    bool addWIFIBytes(const QByteArray& ssid, QString psk);
    bool switchWIFIBytes(const QByteArray& ssid);
    bool deleteWIFIBytes(const QByteArray& ssid);
    // The bytes of a name as shown (WifiText::shownNameBytes).
    QByteArray wifiNameBytes(const QString& ssid) const;
    bool updateTimeFromeWeb();
    void timerInternetTime();
    // Each reads one wpa_cli output into lists; getWIFIInfo publishes them as
    // one snapshot.
    void analyseWIFIResult(QString& text, WifiLists& lists);
    void analyseWIFIStatus(QString& text, WifiLists& lists);
    void analyseWIFIAPList(QString& text, WifiLists& lists);
    // ---- (end of network)

    // ---- Mail
    QString smtpSendReport();
    QString smtpSendVideoReport(QString to);
    QString smtpSendAttach(QString to, QString subject, QString html, QString attachmentPath, bool ssl);
    QString smtpSend(QString to, QString subject, QString html, bool ssl);
    QString smtpSendAttachExt(QString to, QString subject, QString html, QString attachmentPath, bool first);
    // ---- (end of mail)

    // ---- Printing
    QString printResult();
    QString printTestpage();
    QString bluetoothPrintString(QString& text);
    QString bluetoothPrintResult();
    QString bluetoothPrintTestpage();
    QString httpPrintString(QString& msg);
    // Signature of a cloud-print request (MD5 with the signing key last).
    static QString httpPrintGetMD5(QString memberCode, QString deviceID, QString msgNo, QString reqTime);
    QString httpPrintResult();
    QString httpPrintTestpage();
    // ---- (end of printing)

    // ---- Version files and system switch
    QString getRegionString(int code);
    int versionListGet();
    int versionCheck();
    int versionCheck(QString file);
    void timerVersionCheck();
    int versionDownlod();
    // A body larger than maxBytes fails the request as soon as it is seen.
    bool httpGetRequest(QString url, int seconds, QByteArray& body, qint64 maxBytes = 256 * 1024);
    bool versionSave(QByteArray& data);
    bool versionMD5Check();
    int versionCopy();
    void versionDelete();
    void cfgFileDelete();
    // The descriptor fields (m_strNewVerFile, m_nNewVerSize, m_strNewVerMD5)
    // are written by DeviceThread and the GUI thread: only under this lock.
    mutable QMutex m_versionMutex;
    // Set once the switch dialog fetched a descriptor: the background check
    // then no longer replaces it.
    std::atomic<bool> m_bVersionPinned{false};
    // ---- (end of update)

public:
    QApplication* m_pApplication = nullptr;
    common* m_pCommon = nullptr;
    CamCfg* m_pCamCfg = nullptr;
    int m_nExposure = 0;
    int m_nGain = 0;
    int m_nSharpness = 0;
    std::atomic<int> m_nLedLoop{0};
    std::atomic<int> m_nPreviewBrightness{0};
    std::atomic<int> m_nPreviewSharpness{0};
    QString m_strTimeZone;
    int m_nClockScreen = 0;
    int m_nClockShutdown = 0;
    V4l2Device* m_pV4l2Device = nullptr;
    std::atomic<bool> m_bFlashOn{false};
    std::atomic<bool> m_bCameraOpened{false};
    int m_nCaptureWidth = 1920;
    int m_nCaptureHeight = 1080;
    int m_nEncodeWidth = 1920;
    int m_nEncodeHeight = 1080;
    int m_nPreviewWidth = 880;
    int m_nPreviewHeight = 330;
    QString m_strPhotoResult;
    QString m_strOsSph;
    QString m_strOdSph;
    QString m_strOsCyl;
    QString m_strOdCyl;
    QString m_strPd;
    QString m_strOsAxis;
    QString m_strOdAxis;
    QString m_strScreeningResult;
    std::atomic<void*> m_pFrameVir{nullptr};
    std::atomic<unsigned char*> m_pPreviewBuf{nullptr};
    int m_nH264Width = 1920;
    int m_nH264Height = 1080;
    unsigned char* m_pH264Buf = nullptr;
    int m_nH264Size = 0;
    bool m_bKeyFrame = false;
    std::atomic<cedarxutil*> m_pCedarxUtil{nullptr};
    int m_nBatteryStep = 5;
    QString m_strName;
    bool m_bMale = true;
    QDate m_dateBirthday;
    QDateTime m_dtTestTime;
    int m_nReferral = 0;
    int m_nRegion = 0;
    std::atomic<bool> m_bTimeSynced{false};
    std::atomic<bool> m_bVersionChecked{false};
    QString m_strVersion;
    QString m_strNewVerFile;
    int m_nNewVerSize = 0;
    QString m_strNewVerMD5;
    std::atomic<bool> m_bWifiRefresh{false};
    QString m_strLastSSID;
    QString m_strLastBSSID;
    std::atomic<void*> m_pFramePhy{nullptr};
    std::atomic<int> m_nFrameMarker{0};
    CaptureStateCell m_nCaptureState{CaptureIdle};
    std::atomic<bool> m_bPreviewRequest{false};
    // The frame of the last preview was lit by the infrared LEDs.
    std::atomic<bool> m_bPreviewLit{false};
    std::atomic<int> m_nRSSI{0};
    std::atomic<int> m_nRecordStartTime{0};
    std::atomic<int> m_nDistance{0};
    std::atomic<int> m_nPitch{0};
    std::atomic<bool> m_bRangingReady{false};
    std::atomic<int> m_nRangingDev{-1};
    QString m_strReportEmail;
    QString m_strReportHtml;
    QString m_strVersionList;
    std::atomic<bool> m_bAutoStart{false};
    std::atomic<int> m_nAutoStartCount{0};
    std::atomic<int> m_nPitchOffset{0};
    std::atomic<int> m_nDistanceOffset{0};
    std::atomic<int> m_bScreenOn{1};

private:
    // Frees the camera, encoder, queue, video file and encoder buffer.
    void releaseCapture();
    // The camera and encoder fields below, for opening and closing.
    CameraSession cameraSession();

    mutable QMutex m_wifiMutex;
    WifiLists m_wifiLists;
    // The encoder object: made by the first camera open, reused by every
    // later open (m_pCedarxUtil points at it while the camera is open).
    cedarxutil* m_pEncoder = nullptr;
    // Opening and closing the camera, one caller at a time.
    std::mutex m_cameraMutex;
    // The video file handle (m_pAviFile): open, write and close.
    std::mutex m_aviMutex;
};

extern GData* g_pData;
