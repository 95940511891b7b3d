/*
 * Converts the settings between separate string entries and one "|"-joined line, and keeps that
 * line in a file. To save, dogenCurrentCFG() must rebuild m_strCurrentCFG before saveCFG2File()
 * writes it. To load, the caller puts the text returned by readCFG4File() into m_strCurrentCFG and
 * then calls parseCurrentCFG(). Values have no names in the file, so position alone ties a value
 * to its entry.
 */
#include "core/camcfg.h"

#include "core/durablefile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTime>

namespace {
// A row's index is its position in the line, so the order must match the pointer list in entry().
const char* const kDefaults[CamCfg::EntryCount] = {
    "225",                  // exposure
    "1",                    // gain
    "50",                   // sharpness
    "5",                    // LED loop count
    "5",                    // reserved
    "1920*1080",            // resolution
    "localhost:15000",      // server (unused)
    "0",                    // time zone
    "-1",                   // screen-off minutes
    "-1",                   // power-off minutes
    "0",                    // referral criterion
    "0",                    // region
    "English",              // language
    "bt",                   // printer kind
    "",                     // Bluetooth printer
    "",                     // cloud printer
    "0",                    // automatic start
    "0",                    // pitch offset
    "0",                    // distance offset
    "0",                    // e-mail reporting
    "Please Input Email",   // e-mail address
};
} // namespace

CamCfg::CamCfg() = default;

QString* CamCfg::entry(int pos)
{
    // This order is the file format: moving a pointer would make existing files load into the
    // wrong entries. Positions outside 0..20 give nullptr.
    QString* const entries[EntryCount] = {
        &m_strExposure, &m_strGain, &m_strSharpness, &m_strLedLoop, &m_strReserved,
        &m_strResolution, &m_strServer, &m_strTimeZone, &m_strClockScreen,
        &m_strClockShutdown, &m_strReferral, &m_strRegion, &m_strLanguage,
        &m_strPrinterType, &m_strBtPrinterID, &m_strNetPrinterID, &m_strAutoStart,
        &m_strPitchOffset, &m_strDistanceOffset, &m_strEmailReporting, &m_strEmailAddress,
    };
    return (pos >= 0 && pos < EntryCount) ? entries[pos] : nullptr;
}

QString CamCfg::defaultValue(int pos)
{
    return (pos >= 0 && pos < EntryCount) ? QString::fromUtf8(kDefaults[pos]) : QString();
}

QString CamCfg::sanitized(const QString& value)
{
    // Characters are dropped, not replaced: "a|b" becomes "ab".
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            continue;
        out.append(c);
    }
    return out;
}

bool CamCfg::isStorable(const QString& value)
{
    // sanitized() can only shorten a value, so equal sizes mean nothing was removed.
    return sanitized(value).size() == value.size();
}

// Resets the entries only; m_strCurrentCFG keeps its old line until dogenCurrentCFG() runs.
QString CamCfg::resetDefaultCFG()
{
    for (int p = 0; p < EntryCount; ++p)
        *entry(p) = defaultValue(p);
    return QString();
}

QString CamCfg::dogenCurrentCFG()
{
    // The entries keep exactly what the line holds, so the running program and
    // the next start agree.
    QStringList parts;
    for (int p = 0; p < EntryCount; ++p) {
        QString* value = entry(p);
        *value = sanitized(*value);
        parts << *value;
    }
    m_strCurrentCFG = parts.join(QLatin1Char('|'));
    return m_strCurrentCFG;
}

QString CamCfg::parseCurrentCFG()
{
    // Empty parts must stay, since the printer entries are empty by default; skipping them would
    // shift later values forward.
    const QStringList parts = m_strCurrentCFG.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    QString result;
    for (int p = 0; p < EntryCount; ++p) {
        if (parts.size() > p) {
            *entry(p) = parts.at(p);
        } else {
            *entry(p) = defaultValue(p);
            // "1" tells the caller that the line was short. With 20 values, position 19 is still
            // read from the line and position 20 gets its default. Parts beyond the 21st are
            // ignored.
            result = QStringLiteral("1");
        }
    }
    return result;
}

QString CamCfg::cfgDir() const
{
    return m_strAppDir + QStringLiteral("/CAMCFG");
}

QString CamCfg::cfgFile() const
{
    return cfgDir() + QStringLiteral("/config.txt");
}

QString CamCfg::saveCFG2File()
{
    qDebug("%s Config %s", qUtf8Printable(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))),
           qUtf8Printable(m_strCurrentCFG));
    // mkdir() creates one level only, so m_strAppDir itself must already exist.
    QDir dir(cfgDir());
    if (!dir.exists() && !QDir().mkdir(cfgDir()))
        return QStringLiteral("0");
    if (!DurableFile::write(cfgFile(), m_strCurrentCFG.toUtf8())) {
        qDebug("create file fail");
        return QStringLiteral("0");
    }
    return QStringLiteral("1");
}

// An empty result can mean a missing directory, a file just created, one that cannot be opened or
// one without content; the caller cannot tell these apart.
QString CamCfg::readCFG4File()
{
    QDir dir(cfgDir());
    if (!dir.exists() && !QDir().mkdir(cfgDir()))
        return QString();
    QFile file(cfgFile());
    if (!file.exists()) {
        // Created empty, as the device always did.
        if (!file.open(QIODevice::WriteOnly)) {
            qDebug("create file fail");
            return QString();
        }
        file.close();
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("create file fail");
        return QString();
    }
    QByteArray data = file.readAll();
    file.close();
    // Anything from the first NUL on is discarded before line ends are trimmed, so a line end just
    // before the NUL goes too.
    const int nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    // The line has no line end; one added by an editor is not part of the last value.
    while (data.endsWith('\n') || data.endsWith('\r'))
        data.chop(1);
    return QString::fromUtf8(data);
}
