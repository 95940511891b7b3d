#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QIODevice;

// HTTP/1.1 requests over a connection of their own. Everything the peer sends
// is bounded: the header block, the body on the wire and the body after
// decoding, and the whole exchange (look-up, connection, TLS, request, reply)
// ends at the deadline whatever the peer does. Redirections are not followed.
// TLS peers are verified against DeviceSettings' certificates and the host
// name.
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
    // Host, Content-Length and Connection are added; Accept-Encoding,
    // Accept-Language and User-Agent unless given here.
    QList<QPair<QByteArray, QByteArray>> headers;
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
    QString statusText;     // the reason phrase of the status line
    bool tooLarge = false;  // the reply grew past a limit of its body
    QByteArray body;        // decoded body of an answered reply (unless handed to a sink)
    QString reason;         // what went wrong, for the trace
};

// The request in a local event loop (the screen keeps repainting), until it
// has ended.
Outcome post(const Request& request, int timeoutMs, const Limits& limits = Limits());
Outcome get(const Request& request, int timeoutMs, const Limits& limits = Limits());

// One request running in the event loop of the thread that made it, for
// callers that go on meanwhile. finished() comes once, from the event loop,
// never from inside start() or abort(); delete the object with deleteLater.
class Exchange : public QObject
{
    Q_OBJECT
public:
    Exchange(const QByteArray& method, const Request& request, const Limits& limits = Limits(),
             QObject* parent = nullptr);
    ~Exchange() override;

    // Ends at the deadline, or, with timeoutMs below 1, only at the caller's
    // own bound (abort).
    void start(int timeoutMs);
    // Ends it at once, without finished().
    void abort();
    bool isRunning() const;
    // Status of the reply once its header block is in, 0 before.
    int status() const;
    const Outcome& outcome() const;
    // Body bytes, decoded, go to sink as they arrive and not into the
    // outcome's body; a sink returning false ends the exchange with an error.
    void setBodySink(std::function<bool(const char* data, qint64 size)> sink);

signals:
    // Bytes came from the peer (the end of the TLS handshake counts).
    void bytesArrived();
    // Body bytes on the wire so far; total is the announced length or -1.
    void progress(qint64 received, qint64 total);
    void finished();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The error number Qt gives an HTTP status (0 below 400).
int errorForStatus(int status);

} // namespace HttpExchange
