/*
 * Joins the result held by a GData object to the ticket layouts and print operations of
 * PrintTicket. printResult and printTestpage choose a path by the configured printer type; that
 * path builds the ticket text with the current local time and hands it to the sending function.
 * The caller gets the outcome text of the sending step, or an empty string when the printer type
 * matches neither path.
 */
#include "report/gdata_print.h"

#include "core/camcfg.h"
#include "core/common.h"
#include "core/gdata.h"
#include "screening/gdata_history.h"

namespace PrintTicket {

Result resultOf(const GData& d)
{
    Result r;
    // The cast limits the assignment to the HistoryEntry base of r, so testTime must be filled
    // separately.
    static_cast<HistoryEntry&>(r) = historyEntryOf(d);
    r.testTime = d.m_dtTestTime;
    return r;
}

QString bluetoothResult(const GData& data, const QDateTime& printTime)
{
    return bluetoothResult(resultOf(data), printTime);
}

QString cloudResult(const GData& data, const QDateTime& printTime)
{
    return cloudResult(resultOf(data), printTime);
}

} // namespace PrintTicket

QString GData::bluetoothPrintString(QString& text)
{
    return PrintTicket::bluetoothPrint(text);
}

QString GData::bluetoothPrintResult()
{
    QString text = PrintTicket::bluetoothResult(*this, getLocalTime());
    return bluetoothPrintString(text);
}

QString GData::bluetoothPrintTestpage()
{
    QString text = PrintTicket::bluetoothTestpage(getLocalTime());
    return bluetoothPrintString(text);
}

QString GData::httpPrintGetMD5(QString memberCode, QString deviceID, QString msgNo, QString reqTime)
{
    return PrintTicket::cloudSignature(memberCode, deviceID, msgNo, reqTime);
}

QString GData::httpPrintString(QString& msg)
{
    PrintTicket::Post post;
    // Without a common object post stays empty, and cloudPrint then returns "Error" instead of
    // calling it.
    if (common* c = m_pCommon)
        post = [c](const QString& url, const QByteArray& body, int seconds) {
            return c->httpPostRequest(url, body, seconds);
        };
    return PrintTicket::cloudPrint(msg, m_pCamCfg ? m_pCamCfg->m_strNetPrinterID : QString(), post);
}

QString GData::httpPrintResult()
{
    QString text = PrintTicket::cloudResult(*this, getLocalTime());
    return httpPrintString(text);
}

QString GData::httpPrintTestpage()
{
    QString text = PrintTicket::cloudTestpage(getLocalTime());
    return httpPrintString(text);
}

namespace {

// Runs the operation of the configured printer kind; nothing for other kinds.
QString printBy(GData& d, QString (GData::*bluetooth)(), QString (GData::*cloud)())
{
    // A missing configuration gives an empty kind, which matches neither name, so nothing is
    // printed and the result is an empty string.
    const QString kind = d.m_pCamCfg ? d.m_pCamCfg->m_strPrinterType : QString();
    if (kind == QLatin1String("bt"))
        return (d.*bluetooth)();
    if (kind == QLatin1String("network"))
        return (d.*cloud)();
    return QString();
}

} // namespace

QString GData::printResult()
{
    return printBy(*this, &GData::bluetoothPrintResult, &GData::httpPrintResult);
}

QString GData::printTestpage()
{
    return printBy(*this, &GData::bluetoothPrintTestpage, &GData::httpPrintTestpage);
}
