#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class GData;
class IPrinterTransport;

// Ticket layouts and the pieces of the print operations, with the print time
// passed in so they can be checked against a fixed clock.
namespace PrintTicket {

// Waits of the print operations; tests make them short.
struct Timing {
    int openRetryStepMs = 300;  // after failed open attempt n: n times this
    int flushMs = 2000;         // each flush
    int stallMs = 2000;         // a write the printer takes no byte of
    int cloudTimeoutS = 30;     // the cloud-print request
};
Timing timing();
void setTiming(const Timing& timing);

// A field value with every control character replaced by a blank.
QString field(const QString& value);
// The same for the cloud ticket, whose markup ("<BR>", "<CUT>", "<gpCut/>")
// a value cannot then carry: "<" and ">" become their full-width forms.
QString cloudField(const QString& value);

QString bluetoothResult(const GData& data, const QDateTime& printTime);
QString bluetoothTestpage(const QDateTime& printTime);
QString cloudResult(const GData& data, const QDateTime& printTime);
QString cloudTestpage(const QDateTime& printTime);

// Opens the transport (three attempts), sends the printer set-up and the
// text, closes it. "OK", or the message of the step that failed.
QString sendToPrinter(IPrinterTransport& transport, const QString& text, const QString& path, int baud);

// The cloud-print form body, each value percent-encoded.
QByteArray cloudForm(const QString& reqTime, const QString& memberCode, const QString& deviceId,
                     const QString& securityCode, const QString& msg);

} // namespace PrintTicket
