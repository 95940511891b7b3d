// The history file: one line per screening, appended in test order.
#include "core/gdata.h"

#include "screening/gdata_history.h"

#include "core/devicepath.h"

namespace {

HistoryFile historyFile()
{
    return HistoryFile(DevicePath::appDir() + QStringLiteral("/CAMCFG"));
}

} // namespace

HistoryEntry historyEntryOf(const GData& d)
{
    // The braces fill HistoryEntry by position, so this order must follow its field declarations,
    // with the od values before the os values.
    return {d.m_strName, d.m_bMale, d.m_dateBirthday, d.m_strOdSph, d.m_strOdCyl, d.m_strOdAxis,
            d.m_strOsSph, d.m_strOsCyl, d.m_strOsAxis, d.m_strPd, d.m_strScreeningResult};
}

bool GData::saveTestResult()
{
    // The clock goes in as a callable because append() reads it once the file is open; if opening
    // fails, m_dtTestTime keeps its old value.
    return historyFile().append(historyEntryOf(*this), [this] { return getLocalTime(); }, m_dtTestTime);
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
