#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QIODevice;

// One HTTP/1.1 POST over its own connection, waited for in a local event loop
// (the screen keeps repainting). Everything the peer sends is bounded: the
// header block, the body on the wire and the body after decoding, and the
// whole exchange (look-up, connection, TLS, request, reply) ends at the
// deadline whatever the peer does. Redirections are not followed. TLS peers
// are verified against DeviceSettings' certificates and the host name.
namespace HttpExchange {

struct Limits
{
    qint64 maxBodyBytes = 1 << 20;     // body as it arrives, chunk framing left out
    qint64 maxDecodedBytes = 1 << 20;  // body after gzip or deflate
    int maxHeaderBytes = 32 * 1024;    // status line and header lines together
    int maxHeaderLines = 100;
};

struct Request
{
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;  // Host, Content-Length and Connection are added
    QByteArray head;                               // body: these bytes,
    QIODevice* file = nullptr;                     // then this device's bytes (open, sequential read),
    qint64 fileSize = 0;                           // exactly this many,
    QByteArray tail;                               // then these
};

struct Outcome
{
    bool answered = false;  // a whole reply arrived (any status)
    bool timedOut = false;  // the deadline ended it
    int status = 0;         // HTTP status of the reply
    // Error number as QNetworkReply::NetworkError counts it: 0 for a reply
    // below 400, the HTTP error kinds for 4xx and 5xx, network errors else.
    int error = 0;
    QByteArray body;        // decoded body of an answered reply
    QString reason;         // what went wrong, for the trace
};

Outcome post(const Request& request, int timeoutMs, const Limits& limits = Limits());

// The error number Qt gives an HTTP status (0 below 400).
int errorForStatus(int status);

} // namespace HttpExchange
