#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include "screening/historyfile.h"

#include <functional>

class IPrinterTransport;

// Ticket layouts and the print operations, with the print time passed in so
// they can be checked against a fixed clock.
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

// The screening result a ticket shows: its history entry and test time.
struct Result : HistoryEntry {
    QDateTime testTime;
};

// A field value with every control character replaced by a blank.
QString field(const QString& value);
// The same for the cloud ticket, whose markup ("<BR>", "<CUT>", "<gpCut/>")
// a value cannot then carry: "<" and ">" become their full-width forms.
QString cloudField(const QString& value);

QString bluetoothResult(const Result& result, const QDateTime& printTime);
QString bluetoothTestpage(const QDateTime& printTime);
QString cloudResult(const Result& result, const QDateTime& printTime);
QString cloudTestpage(const QDateTime& printTime);

// Opens the transport (three attempts), sends the printer set-up and the
// text, closes it. "OK", or the message of the step that failed.
QString sendToPrinter(IPrinterTransport& transport, const QString& text, const QString& path, int baud);

// sendToPrinter over the serial transport of the Bluetooth printer's node.
QString bluetoothPrint(const QString& text);

// The cloud-print form body, each value percent-encoded.
QByteArray cloudForm(const QString& reqTime, const QString& memberCode, const QString& deviceId,
                     const QString& securityCode, const QString& msg);

// Signature of a cloud-print request (MD5 with the signing key last).
QString cloudSignature(const QString& memberCode, const QString& deviceId, const QString& msgNo,
                       const QString& reqTime);

// Posts a form body to url within seconds and returns the reply.
using Post = std::function<QString(const QString& url, const QByteArray& body, int seconds)>;

// Sends msg to the cloud-print service of the device settings for the
// printer deviceId: "OK" when the service accepts it, otherwise "Error"
// (also when it is not configured or post is empty).
QString cloudPrint(const QString& msg, const QString& deviceId, const Post& post);

} // namespace PrintTicket
