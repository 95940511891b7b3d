#pragma once

#include <QString>

// The operator's settings: one line of 21 values joined by "|" in
// CAMCFG/config.txt below the application directory.
class CamCfg
{
public:
    CamCfg();

    QString resetDefaultCFG();
    QString dogenCurrentCFG();
    QString parseCurrentCFG();
    QString saveCFG2File();
    QString readCFG4File();

    QString m_strAppDir;
    QString m_strCurrentCFG;
    QString m_strExposure;
    QString m_strGain;
    QString m_strSharpness;
    QString m_strLedLoop;
    QString m_strReserved;
    QString m_strResolution;
    QString m_strServer;
    QString m_strTimeZone;
    QString m_strClockScreen;
    QString m_strClockShutdown;
    QString m_strReferral;
    QString m_strRegion;
    QString m_strLanguage;
    QString m_strPrinterType;
    QString m_strBtPrinterID;
    QString m_strNetPrinterID;
    QString m_strAutoStart;
    QString m_strPitchOffset;
    QString m_strDistanceOffset;
    QString m_strEmailReporting;
    QString m_strEmailAddress;

    static constexpr int EntryCount = 21;
    // Entry at position 0..20 of the line.
    QString* entry(int pos);
    static QString defaultValue(int pos);
    // Removes what would break the line: "|", CR, LF and NUL.
    static QString sanitized(const QString& value);
    // True when a typed value can be stored as it stands (none of the above in it).
    static bool isStorable(const QString& value);

private:
    QString cfgDir() const;
    QString cfgFile() const;
};
