// The history file: one line per screening, appended in test order.
#include "core/gdata.h"

#include "core/devicepath.h"
#include "screening/historyfile.h"

namespace {

HistoryFile historyFile()
{
    return HistoryFile(DevicePath::appDir() + QStringLiteral("/CAMCFG"));
}

} // namespace

bool GData::saveTestResult()
{
    const HistoryEntry entry = {m_strName, m_bMale, m_dateBirthday, m_strOdSph, m_strOdCyl, m_strOdAxis,
                                m_strOsSph, m_strOsCyl, m_strOsAxis, m_strPd, m_strScreeningResult};
    return historyFile().append(entry, [this] { return getLocalTime(); }, m_dtTestTime);
}

QByteArray GData::readTestRecords()
{
    return historyFile().records();
}

QString GData::readTestResult()
{
    return historyFile().text();
}

bool GData::saveDeleteResult(QString& text)
{
    return saveDeleteResult(text.toUtf8());
}

bool GData::saveDeleteResult(const QByteArray& bytes)
{
    return historyFile().rewrite(bytes);
}
