/*
 * Fills the shared hub at start-up: settings from the stored configuration, then the sensor
 * offsets. Init runs InitData, then InitCommonAndConfig, which creates the CamCfg object and ends
 * in InitConfigParameter, where its text fields become numbers. The remaining methods work out
 * local time for the chosen zone and pass the Wi-Fi lists in and out as whole copies under a
 * mutex.
 */
#include "core/gdata.h"

#include "core/camcfg.h"
#include "core/common.h"
#include "core/devicepath.h"
#include "core/zonetime.h"

#include <QApplication>
#include <QDebug>
#include <QMutexLocker>

GData* g_pData = nullptr;

GData::GData(QObject* parent)
    : QObject(parent)
    , m_strVersion(QStringLiteral("v2.7.5"))
{
}

GData::~GData()
{
    releaseCapture();
    delete m_pCamCfg;
    delete m_pCommon;
}

void GData::Init(QApplication* application)
{
    m_pApplication = application;
    InitData();
    InitCommonAndConfig();
}

void GData::InitCommonAndConfig()
{
    m_pCommon = new common(nullptr);
    m_pCamCfg = new CamCfg();
    m_pCamCfg->m_strAppDir = DevicePath::appDir();
    m_pCamCfg->m_strCurrentCFG = m_pCamCfg->readCFG4File();
    // Without a stored configuration the defaults are generated and saved; a parse result of "1"
    // also has the text generated and saved again.
    if (m_pCamCfg->m_strCurrentCFG.isEmpty()) {
        m_pCamCfg->resetDefaultCFG();
        m_pCamCfg->dogenCurrentCFG();
        m_pCamCfg->saveCFG2File();
    } else if (m_pCamCfg->parseCurrentCFG() == QLatin1String("1")) {
        m_pCamCfg->dogenCurrentCFG();
        m_pCamCfg->saveCFG2File();
    }
    InitConfigParameter();
}

void GData::InitConfigParameter()
{
    CamCfg* cfg = m_pCamCfg;
    m_nExposure = cfg->m_strExposure.toInt();
    m_nGain = cfg->m_strGain.toInt();
    m_nSharpness = cfg->m_strSharpness.toInt();
    m_nPreviewBrightness = m_nExposure;
    m_nPreviewSharpness = m_nGain;
    m_nLedLoop = cfg->m_strLedLoop.toInt();
    m_strTimeZone = cfg->m_strTimeZone;
    m_nClockScreen = cfg->m_strClockScreen.toInt();
    m_nClockShutdown = cfg->m_strClockShutdown.toInt();
    m_nReferral = cfg->m_strReferral.toInt();
    m_nRegion = cfg->m_strRegion.toInt();
    m_bAutoStart = cfg->m_strAutoStart.toInt() != 0;

    sensor_calibrate_data_t data;
    const bool read = getSensorCalibrationData(data);
    qDebug() << "getSensorCalibrationData return : " << (read ? "true" : "false");
    // Calibration data wins over the configuration, and its offsets are copied into cfg so that
    // both agree.
    if (read) {
        m_nPitchOffset = data.pitch;
        m_nDistanceOffset = data.distance;
        cfg->m_strPitchOffset = QString::number(data.pitch);
        cfg->m_strDistanceOffset = QString::number(data.distance);
    } else {
        // Read as 64-bit, so a number too large for int still reaches the clamp intact; text that
        // is not a number gives 0.
        m_nPitchOffset = clampPitchOffset(cfg->m_strPitchOffset.trimmed().toLongLong());
        m_nDistanceOffset = clampDistanceOffset(cfg->m_strDistanceOffset.trimmed().toLongLong());
    }
}

QDateTime GData::localTimeFor(const QDateTime& systemTime, const QString& zone)
{
    return ZoneTime::localTime(systemTime, zone);
}

QDateTime GData::getLocalTime()
{
    return localTimeFor(QDateTime::currentDateTimeUtc(), m_strTimeZone);
}

WifiLists GData::wifiLists() const
{
    QMutexLocker lock(&m_wifiMutex);
    return m_wifiLists;
}

void GData::setWifiLists(const WifiLists& lists)
{
    QMutexLocker lock(&m_wifiMutex);
    m_wifiLists = lists;
}
