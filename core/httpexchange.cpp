#include "core/httpexchange.h"

#include "core/devicesettings.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <zlib.h>

namespace HttpExchange {

namespace {

constexpr qint64 kChunk = 64 * 1024;
constexpr int kMaxChunkLine = 1024;
constexpr int kMaxInterimReplies = 8;

// gzip or deflate content, decoded as it arrives up to a cap.
class BodyDecoder
{
public:
    enum Kind { Identity, Gzip, Deflate };

    ~BodyDecoder()
    {
        if (m_open)
            inflateEnd(&m_z);
    }

    void setKind(Kind kind) { m_kind = kind; }
    bool ended() const { return m_kind == Identity || m_ended; }

    // Appends the decoded form of the bytes to out; false when the data is
    // corrupt or out would grow beyond cap (*tooLarge then set).
    bool add(const char* data, qint64 size, QByteArray& out, qint64 cap, bool* tooLarge)
    {
        if (m_kind == Identity) {
            if (out.size() + size > cap) {
                *tooLarge = true;
                return false;
            }
            out.append(data, int(size));
            return true;
        }
        if (!m_open) {
            // A deflate body is a zlib stream, or raw deflate from some servers:
            // the first two bytes tell them apart.
            m_start.append(data, int(size));
            if (m_kind == Deflate && m_start.size() < 2)
                return true;
            if (!open())
                return false;
            const QByteArray start = m_start;
            m_start.clear();
            return inflateSome(start.constData(), start.size(), out, cap, tooLarge);
        }
        return inflateSome(data, size, out, cap, tooLarge);
    }

private:
    bool open()
    {
        int windowBits = 15 + 32;  // zlib or gzip, told by the header
        if (m_kind == Deflate) {
            const auto b0 = uchar(m_start.at(0));
            const auto b1 = uchar(m_start.at(1));
            const bool zlibHeader = (b0 & 0x0f) == 8 && ((b0 << 8) | b1) % 31 == 0;
            windowBits = zlibHeader ? 15 : -15;
        }
        m_z = z_stream();
        m_open = inflateInit2(&m_z, windowBits) == Z_OK;
        return m_open;
    }

    bool inflateSome(const char* data, qint64 size, QByteArray& out, qint64 cap, bool* tooLarge)
    {
        char buffer[16384];
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_z.avail_in = uInt(size);
        for (;;) {
            if (m_ended) {
                if (m_z.avail_in == 0)
                    return true;
                // Another gzip member follows; bytes after a zlib stream are dropped.
                if (m_kind != Gzip)
                    return true;
                inflateReset(&m_z);
                m_ended = false;
            }
            m_z.next_out = reinterpret_cast<Bytef*>(buffer);
            m_z.avail_out = sizeof(buffer);
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return false;
            const qint64 produced = qint64(sizeof(buffer) - m_z.avail_out);
            if (out.size() + produced > cap) {
                *tooLarge = true;
                return false;
            }
            out.append(buffer, int(produced));
            if (rc == Z_STREAM_END) {
                m_ended = true;
                continue;
            }
            if (rc == Z_BUF_ERROR || (m_z.avail_in == 0 && m_z.avail_out != 0))
                return true;
        }
    }

    Kind m_kind = Identity;
    z_stream m_z{};
    bool m_open = false;
    bool m_ended = false;
    QByteArray m_start;
};

// Reads a reply as it arrives: status line, headers, then the body by
// length, by chunks or until the connection closes.
class ReplyParser
{
public:
    enum State { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done, Failed };

    explicit ReplyParser(const Limits& limits)
        : m_limits(limits)
    {
    }

    State state() const { return m_state; }
    int status() const { return m_status; }
    int error() const { return m_error; }
    const QString& reason() const { return m_reason; }
    QByteArray takeBody() { return std::move(m_body); }

    void feed(const char* data, qint64 size)
    {
        qint64 i = 0;
        while (i < size && m_state != Done && m_state != Failed) {
            switch (m_state) {
            case StatusLine:
            case Headers:
            case Trailers:
            case ChunkSize:
            case ChunkEnd:
                i += takeLine(data + i, size - i);
                break;
            case Body:
            case ChunkData: {
                qint64 n = size - i;
                if (m_left >= 0)
                    n = qMin(n, m_left);
                bodyBytes(data + i, n);
                i += n;
                if (m_left >= 0) {
                    m_left -= n;
                    if (m_left == 0 && m_state == Body)
                        finishBody();
                    else if (m_left == 0 && m_state == ChunkData)
                        m_state = ChunkEnd;
                }
                break;
            }
            case Done:
            case Failed:
                break;
            }
        }
    }

    // The peer closed the connection.
    void closed()
    {
        if (m_state == Body && m_left < 0)
            finishBody();
        else if (m_state != Done && m_state != Failed)
            fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("connection closed before the reply ended"));
    }

private:
    void fail(int error, const QString& reason)
    {
        m_state = Failed;
        m_error = error;
        m_reason = reason;
    }

    // Gathers one line; returns the bytes used. Complete lines are handled.
    qint64 takeLine(const char* data, qint64 size)
    {
        const bool header = m_state == StatusLine || m_state == Headers || m_state == Trailers;
        const char* nl = static_cast<const char*>(memchr(data, '\n', size_t(size)));
        const qint64 used = nl ? (nl - data) + 1 : size;
        if (header) {
            m_headerBytes += used;
            if (m_headerBytes > m_limits.maxHeaderBytes) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("header block too large"));
                return used;
            }
        } else if (m_line.size() + used > kMaxChunkLine) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("chunk line too long"));
            return used;
        }
        m_line.append(data, int(nl ? used - 1 : used));
        if (!nl)
            return used;
        if (m_line.endsWith('\r'))
            m_line.chop(1);
        const QByteArray line = std::move(m_line);
        m_line = QByteArray();
        if (header && ++m_headerLines > m_limits.maxHeaderLines + 1) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("too many header lines"));
            return used;
        }
        handleLine(line);
        return used;
    }

    void handleLine(const QByteArray& line)
    {
        switch (m_state) {
        case StatusLine:
            statusLine(line);
            break;
        case Headers:
            if (line.isEmpty())
                headersDone();
            else
                headerLine(line);
            break;
        case ChunkSize:
            chunkSize(line);
            break;
        case ChunkEnd:
            if (!line.isEmpty())
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("chunk not ended by a line break"));
            else
                m_state = ChunkSize;
            break;
        case Trailers:
            if (line.isEmpty())
                finishBody();
            break;
        default:
            break;
        }
    }

    void statusLine(const QByteArray& line)
    {
        // "HTTP/1.1 200 OK"
        const QList<QByteArray> parts = line.split(' ');
        bool ok = false;
        const int status = parts.value(1).toInt(&ok);
        if (!line.startsWith("HTTP/1.") || parts.size() < 2 || !ok || parts.at(1).size() != 3 || status < 100) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("not an HTTP reply"));
            return;
        }
        m_status = status;
        m_state = Headers;
        m_length = -1;
        m_chunked = false;
        m_encoding.clear();
    }

    void headerLine(const QByteArray& line)
    {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok || n < 0 || (m_length >= 0 && m_length != n))
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("bad content length"));
            else
                m_length = n;
        } else if (name == "transfer-encoding") {
            m_chunked = value.toLower().trimmed().endsWith("chunked");
        } else if (name == "content-encoding") {
            m_encoding = value.toLower();
        }
    }

    void headersDone()
    {
        if (m_status < 200 && m_status != 101) {
            // An interim reply (100 Continue): the real one follows.
            if (++m_interim > kMaxInterimReplies) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("too many interim replies"));
                return;
            }
            m_state = StatusLine;
            return;
        }
        if (m_encoding.isEmpty() || m_encoding == "identity") {
            m_decoder.setKind(BodyDecoder::Identity);
        } else if (m_encoding == "gzip" || m_encoding == "x-gzip") {
            m_decoder.setKind(BodyDecoder::Gzip);
        } else if (m_encoding == "deflate") {
            m_decoder.setKind(BodyDecoder::Deflate);
        } else {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("unknown content encoding"));
            return;
        }
        if (m_status == 204 || m_status == 304) {
            m_state = Done;
        } else if (m_chunked) {
            m_state = ChunkSize;
        } else if (m_length >= 0) {
            if (m_length > m_limits.maxBodyBytes) {
                tooLarge();
                return;
            }
            m_left = m_length;
            m_state = Body;
            if (m_left == 0)
                finishBody();
        } else {
            m_left = -1;
            m_state = Body;
        }
    }

    void chunkSize(const QByteArray& line)
    {
        QByteArray digits = line;
        const int semicolon = digits.indexOf(';');
        if (semicolon >= 0)
            digits.truncate(semicolon);
        digits = digits.trimmed();
        bool ok = false;
        const qint64 n = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
        if (!ok || n < 0) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("bad chunk size"));
            return;
        }
        if (n == 0) {
            m_state = Trailers;
            return;
        }
        if (m_rawBody + n > m_limits.maxBodyBytes) {
            tooLarge();
            return;
        }
        m_left = n;
        m_state = ChunkData;
    }

    void bodyBytes(const char* data, qint64 n)
    {
        m_rawBody += n;
        if (m_rawBody > m_limits.maxBodyBytes) {
            tooLarge();
            return;
        }
        bool large = false;
        if (!m_decoder.add(data, n, m_body, m_limits.maxDecodedBytes, &large)) {
            if (large)
                tooLarge();
            else
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("corrupt compressed body"));
        }
    }

    void finishBody()
    {
        if (!m_decoder.ended()) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("compressed body cut short"));
            return;
        }
        m_state = Done;
    }

    void tooLarge()
    {
        m_body.clear();
        fail(QNetworkReply::OperationCanceledError, QStringLiteral("reply larger than allowed"));
    }

    const Limits m_limits;
    State m_state = StatusLine;
    QByteArray m_line;
    qint64 m_headerBytes = 0;
    int m_headerLines = 0;
    int m_interim = 0;
    int m_status = 0;
    qint64 m_length = -1;
    bool m_chunked = false;
    QByteArray m_encoding;
    qint64 m_left = -1;
    qint64 m_rawBody = 0;
    BodyDecoder m_decoder;
    QByteArray m_body;
    int m_error = 0;
    QString m_reason;
};

int errorForSocket(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::SslInternalError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::SslInvalidUserDataError: return QNetworkReply::SslHandshakeFailedError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

QByteArray hostHeader(const QUrl& url, int defaultPort)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != defaultPort)
        host += ':' + QByteArray::number(url.port());
    return host;
}

} // namespace

int errorForStatus(int status)
{
    switch (status) {
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default:
        if (status >= 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

Outcome post(const Request& request, int timeoutMs, const Limits& limits)
{
    Outcome out;
    const QUrl& url = request.url;
    const QString scheme = url.scheme().toLower();
    const bool tls = scheme == QLatin1String("https");
    if ((!tls && scheme != QLatin1String("http")) || url.host().isEmpty()) {
        out.error = QNetworkReply::ProtocolUnknownError;
        out.reason = QStringLiteral("not an http or https address");
        return out;
    }
    const int defaultPort = tls ? 443 : 80;

    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray head = "POST " + path + " HTTP/1.1\r\nHost: " + hostHeader(url, defaultPort) + "\r\n";
    for (const auto& h : request.headers)
        head += h.first + ": " + h.second + "\r\n";
    const qint64 length = request.head.size() + (request.file ? request.fileSize : 0) + request.tail.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\n"
            "Connection: close\r\n"
            "Accept-Encoding: gzip, deflate\r\n"
            "Accept-Language: en-US,*\r\n"
            "User-Agent: Mozilla/5.0\r\n\r\n";
    head += request.head;

    std::unique_ptr<QTcpSocket> socket;
    QSslSocket* ssl = nullptr;
    if (tls) {
        ssl = new QSslSocket;
        ssl->setSslConfiguration(DeviceSettings::sslConfiguration());
        ssl->setPeerVerifyName(url.host());
        socket.reset(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    // Qt reads no further ahead of us than this.
    socket->setReadBufferSize(kChunk);

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    ReplyParser parser(limits);
    bool finished = false;
    bool sending = false;
    int sendStage = 0;  // 0 head, 1 file, 2 tail, 3 all written
    qint64 fileSent = 0;

    auto finish = [&]() {
        if (finished)
            return;
        finished = true;
        loop.quit();
    };
    auto failWith = [&](int error, const QString& reason) {
        if (out.error == 0) {
            out.error = error;
            out.reason = reason;
        }
        finish();
    };
    auto sendMore = [&]() {
        if (!sending || finished)
            return;
        while (sendStage < 3 && socket->bytesToWrite() < kChunk) {
            if (sendStage == 0) {
                socket->write(head);
                head.clear();
                sendStage = request.file ? 1 : 2;
            } else if (sendStage == 1) {
                const qint64 want = qMin(kChunk, request.fileSize - fileSent);
                if (want <= 0) {
                    sendStage = 2;
                    continue;
                }
                const QByteArray piece = request.file->read(want);
                if (piece.isEmpty()) {
                    failWith(QNetworkReply::UnknownNetworkError, QStringLiteral("upload file ended early"));
                    return;
                }
                socket->write(piece);
                fileSent += piece.size();
            } else {
                socket->write(request.tail);
                sendStage = 3;
            }
        }
    };
    auto readSome = [&]() {
        char buffer[kChunk];
        while (!finished && socket->bytesAvailable() > 0) {
            const qint64 n = socket->read(buffer, sizeof(buffer));
            if (n <= 0)
                break;
            parser.feed(buffer, n);
            if (parser.state() == ReplyParser::Done || parser.state() == ReplyParser::Failed)
                finish();
        }
    };

    auto startSending = [&]() {
        sending = true;
        sendMore();
    };
    if (ssl)
        QObject::connect(ssl, &QSslSocket::encrypted, &loop, startSending);
    else
        QObject::connect(socket.get(), &QTcpSocket::connected, &loop, startSending);
    QObject::connect(socket.get(), &QTcpSocket::bytesWritten, &loop, sendMore);
    QObject::connect(socket.get(), &QTcpSocket::readyRead, &loop, readSome);
    QObject::connect(socket.get(), &QTcpSocket::disconnected, &loop, [&]() {
        if (finished)
            return;
        readSome();
        parser.closed();
        finish();
    });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        if (finished)
            return;
        if (e == QAbstractSocket::RemoteHostClosedError) {
            readSome();
            parser.closed();
            finish();
            return;
        }
        failWith(errorForSocket(e), socket->errorString());
    });
    if (ssl) {
        QObject::connect(ssl, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), &loop,
                         [&](const QList<QSslError>& errors) {
                             failWith(QNetworkReply::SslHandshakeFailedError,
                                      errors.isEmpty() ? QStringLiteral("TLS error") : errors.first().errorString());
                         });
    }
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&]() {
        out.timedOut = true;
        finish();
    });

    deadline.start(qMax(0, timeoutMs));
    if (ssl)
        ssl->connectToHostEncrypted(url.host(), quint16(url.port(defaultPort)));
    else
        socket->connectToHost(url.host(), quint16(url.port(defaultPort)));
    if (!finished)
        loop.exec();
    deadline.stop();
    socket->disconnect(&loop);
    socket->abort();

    if (out.timedOut) {
        out.error = QNetworkReply::OperationCanceledError;
        out.reason = QStringLiteral("time-out");
        return out;
    }
    if (parser.state() == ReplyParser::Done && out.error == 0) {
        out.answered = true;
        out.status = parser.status();
        out.error = errorForStatus(out.status);
        out.body = parser.takeBody();
        return out;
    }
    if (parser.state() == ReplyParser::Failed && out.error == 0) {
        out.error = parser.error();
        out.reason = parser.reason();
    }
    return out;
}

} // namespace HttpExchange
