/*
 * Carries out one HTTP/1.1 request over a TCP or TLS socket of its own, driven by the Qt event
 * loop. Exchange::start builds the request head, sets up the handlers and connects: sendMore feeds
 * the request to the socket piece by piece, while readSome passes arriving bytes to ReplyParser,
 * which splits the reply into lines and body bytes and runs the body through BodyDecoder. An
 * exchange ends in finish or in abort, and both call silence, which cuts the socket off from the
 * handlers. post and get wrap an Exchange in a local event loop and block until it has finished.
 */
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

// Serves as the size of one socket read, the limit of the socket's read buffer and the level up to
// which sendMore fills the write queue.
constexpr qint64 kChunk = 64 * 1024;
// Holds for chunk-size lines and for the line break after a chunk's data; header lines are held to
// Limits instead.
constexpr int kMaxChunkLine = 1024;
constexpr int kMaxInterimReplies = 8;

// Where decoded body bytes go; false refuses them.
using Output = std::function<bool(const char* data, qint64 size)>;

// gzip or deflate content, decoded as it arrives up to a cap, and handed on
// in blocks of at most 16 KiB.
class BodyDecoder
{
public:
    enum Kind { Identity, Gzip, Deflate };
    // Results other than Ok are final: ReplyParser fails on them and gives the decoder nothing
    // more.
    enum Result { Ok, Corrupt, TooLarge, Refused };

    // inflateEnd may only run on a stream that inflateInit2 has set up, which m_open records.
    ~BodyDecoder()
    {
        if (m_open)
            inflateEnd(&m_z);
    }

    void setKind(Kind kind) { m_kind = kind; }
    // Identity content has no end mark of its own, so it counts as ended at any point; gzip and
    // deflate must have reached the end of their stream.
    bool ended() const { return m_kind == Identity || m_ended; }

    // Hands the decoded form of the bytes to out, as long as all it decoded
    // stays within cap.
    Result add(const char* data, qint64 size, const Output& out, qint64 cap)
    {
        if (m_kind == Identity) {
            // Tested before the bytes are handed on, so out receives no more than cap bytes in
            // total.
            if (m_produced + size > cap)
                return TooLarge;
            m_produced += size;
            return out(data, size) ? Ok : Refused;
        }
        if (!m_open) {
            // A deflate body is a zlib stream, or raw deflate from some servers:
            // the first two bytes tell them apart.
            m_start.append(data, int(size));
            // A single first byte waits in m_start until the next piece arrives.
            if (m_kind == Deflate && m_start.size() < 2)
                return Ok;
            if (!open())
                return Corrupt;
            // This copy keeps the bytes alive while inflate reads them, after m_start has been
            // emptied.
            const QByteArray start = m_start;
            m_start.clear();
            return inflateSome(start.constData(), start.size(), out, cap);
        }
        return inflateSome(data, size, out, cap);
    }

private:
    bool open()
    {
        int windowBits = 15 + 32;  // zlib or gzip, told by the header
        if (m_kind == Deflate) {
            const auto b0 = uchar(m_start.at(0));
            const auto b1 = uchar(m_start.at(1));
            // A zlib header has 8 in the low four bits of its first byte, and its two bytes as one
            // number divide by 31. For 0x78 0x9c the low bits are 8 and 0x789c is 30876, which is
            // 996 * 31, so this is zlib.
            const bool zlibHeader = (b0 & 0x0f) == 8 && ((b0 << 8) | b1) % 31 == 0;
            // Negative window bits tell zlib to expect raw deflate without header or checksum.
            windowBits = zlibHeader ? 15 : -15;
        }
        m_z = z_stream();
        m_open = inflateInit2(&m_z, windowBits) == Z_OK;
        return m_open;
    }

    // Decodes all the given input before it returns Ok, because next_in points into the caller's
    // buffer and must not be used after the call. What inflate needs later it keeps in m_z.
    Result inflateSome(const char* data, qint64 size, const Output& out, qint64 cap)
    {
        char buffer[16384];
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_z.avail_in = uInt(size);
        for (;;) {
            // True right after a stream end in this loop, and also on a later call that brings
            // bytes after an ended stream.
            if (m_ended) {
                if (m_z.avail_in == 0)
                    return Ok;
                // Another gzip member follows; bytes after a zlib stream are dropped.
                if (m_kind != Gzip)
                    return Ok;
                inflateReset(&m_z);
                m_ended = false;
            }
            m_z.next_out = reinterpret_cast<Bytef*>(buffer);
            m_z.avail_out = sizeof(buffer);
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that inflate could make no progress without more input or
            // room; the stream remains usable.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return Corrupt;
            const qint64 produced = qint64(sizeof(buffer) - m_z.avail_out);
            // A few input bytes can expand to a great many, so the cap is tested for each block,
            // before that block is handed on.
            if (m_produced + produced > cap)
                return TooLarge;
            m_produced += produced;
            if (produced > 0 && !out(buffer, produced))
                return Refused;
            if (rc == Z_STREAM_END) {
                m_ended = true;
                continue;
            }
            // Input used up with room left in the buffer means inflate has nothing more to give.
            // If the buffer is full, output may still be waiting inside m_z, so the loop goes
            // round again even with no input left.
            if (rc == Z_BUF_ERROR || (m_z.avail_in == 0 && m_z.avail_out != 0))
                return Ok;
        }
    }

    Kind m_kind = Identity;
    // Counts decoded bytes over all calls of add and over all gzip members, so the cap holds for
    // the body as a whole.
    qint64 m_produced = 0;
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
    // The order matters: finalStatus and readSome compare with >= Body to learn that the final
    // headers are in, so states before that point must stay ahead of Body.
    enum State { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done, Failed };

    // The default output captures this, so a parser must stay where it was built;
    // Exchange::Private holds it as a member behind a pointer.
    explicit ReplyParser(const Limits& limits)
        : m_limits(limits)
        , m_output([this](const char* data, qint64 size) {
            m_body.append(data, int(size));
            return true;
        })
    {
    }

    // Decoded body bytes go here rather than into the body kept.
    void setOutput(Output output) { m_output = std::move(output); }

    State state() const { return m_state; }
    int status() const { return m_status; }
    int error() const { return m_error; }
    const QString& reason() const { return m_reason; }
    const QString& statusText() const { return m_statusText; }
    bool isTooLarge() const { return m_tooLarge; }
    // Status once the final reply's header block is in, 0 before.
    int finalStatus() const { return m_state >= Body && m_state != Failed ? m_status : 0; }
    qint64 rawBodyBytes() const { return m_rawBody; }
    // The announced body length, -1 without one.
    qint64 contentLength() const { return m_chunked ? -1 : m_length; }
    // Swapping leaves m_body empty and hands the bytes over without copying them.
    QByteArray takeBody()
    {
        QByteArray body;
        body.swap(m_body);
        return body;
    }

    // Takes pieces cut at any point, since the state, the unfinished line and the count of bytes
    // left carry over between calls. Whatever follows the end of the reply is dropped.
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
                // With m_left at 100 and 150 bytes at hand, n becomes 100 and the other 50 go
                // round the loop in the next state. m_left is not 0 here, as an empty body or a
                // zero chunk size leads to another state; with n at 0 the loop would not advance.
                if (m_left >= 0)
                    n = qMin(n, m_left);
                bodyBytes(data + i, n);
                i += n;
                if (m_left >= 0) {
                    m_left -= n;
                    // bodyBytes may have failed the reply, so the state is checked again;
                    // otherwise a failure on the last bytes would be overwritten.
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
        // Without an announced length the close is the regular end of the body; in any other
        // unfinished state it cuts the reply short.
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
            // This count is not reset, so interim replies, the final headers and the trailers
            // share one allowance.
            m_headerBytes += used;
            if (m_headerBytes > m_limits.maxHeaderBytes) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("header block too large"));
                return used;
            }
        } else if (m_line.size() + used > kMaxChunkLine) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("chunk line too long"));
            return used;
        }
        // Without a line feed the piece stays in m_line and the next call continues it; the line
        // feed itself is left out.
        m_line.append(data, int(nl ? used - 1 : used));
        if (!nl)
            return used;
        // Lines ended by a bare line feed are accepted as well as those ended by CR LF.
        if (m_line.endsWith('\r'))
            m_line.chop(1);
        const QByteArray line = std::move(m_line);
        m_line = QByteArray();
        // The status line and each header line count; the blank line ending
        // the block does not.
        if (header && !line.isEmpty() && ++m_headerLines > m_limits.maxHeaderLines + 1) {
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
            // Trailer lines count towards the header limits but are otherwise ignored; the blank
            // line after them ends the body.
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
        // value(1) gives an empty array if the line has only one part, so toInt fails instead of
        // reading past the list.
        const int status = parts.value(1).toInt(&ok);
        if (!line.startsWith("HTTP/1.") || parts.size() < 2 || !ok || parts.at(1).size() != 3 || status < 100) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("not an HTTP reply"));
            return;
        }
        m_status = status;
        m_statusText = QString::fromLatin1(parts.mid(2).join(' '));
        m_state = Headers;
        // The framing starts afresh with each status line, so headers of an interim reply do not
        // carry over to the final one.
        m_length = -1;
        m_chunked = false;
        m_transferCodings.clear();
        m_encoding.clear();
    }

    void headerLine(const QByteArray& line)
    {
        const int colon = line.indexOf(':');
        // A line without a colon, or with nothing before it, is skipped rather than failing the
        // reply.
        if (colon <= 0)
            return;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            // A repeated header is accepted only with the same value: 10 and 10 pass, 10 and 12
            // fail, as the end of the body would then be unclear.
            if (!ok || n < 0 || (m_length >= 0 && m_length != n))
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("bad content length"));
            else
                m_length = n;
        } else if (name == "transfer-encoding") {
            // Codings are gathered in order over repeated headers, so "gzip, chunked" gives the
            // same list as two separate lines.
            for (const QByteArray& coding : value.toLower().split(',')) {
                const QByteArray c = coding.trimmed();
                if (!c.isEmpty())
                    m_transferCodings << c;
            }
        } else if (name == "content-encoding") {
            // Kept as one text and not split, so a list of several encodings is unknown to
            // compression() and fails the reply.
            m_encoding = value.toLower();
        }
    }

    void headersDone()
    {
        // 101 is left out because no further HTTP reply follows it; it is handled as a final
        // status.
        if (m_status < 200 && m_status != 101) {
            // An interim reply (100 Continue): the real one follows.
            if (++m_interim > kMaxInterimReplies) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("too many interim replies"));
                return;
            }
            m_state = StatusLine;
            return;
        }
        // Transfer codings: chunked last, at most one compression before it.
        QList<QByteArray> codings = m_transferCodings;
        // Anywhere but last, chunked stays in the list, where compression() does not know it and
        // the reply fails.
        m_chunked = !codings.isEmpty() && codings.last() == "chunked";
        if (m_chunked)
            codings.removeLast();
        BodyDecoder::Kind transferKind = BodyDecoder::Identity;
        for (const QByteArray& c : qAsConst(codings)) {
            BodyDecoder::Kind kind = BodyDecoder::Identity;
            if (!compression(c, &kind)) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("unknown transfer coding"));
                return;
            }
            if (kind == BodyDecoder::Identity)
                continue;
            if (transferKind != BodyDecoder::Identity) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("more than one compression"));
                return;
            }
            transferKind = kind;
        }
        BodyDecoder::Kind contentKind = BodyDecoder::Identity;
        if (!compression(m_encoding, &contentKind)) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("unknown content encoding"));
            return;
        }
        // There is a single decoder, so a compressed transfer of compressed content cannot be
        // undone here.
        if (transferKind != BodyDecoder::Identity && contentKind != BodyDecoder::Identity) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("more than one compression"));
            return;
        }
        m_decoder.setKind(transferKind != BodyDecoder::Identity ? transferKind : contentKind);
        // A compression without chunked after it: the body runs until the
        // connection closes, whatever length is announced.
        if (transferKind != BodyDecoder::Identity && !m_chunked)
            m_length = -1;
        // These statuses carry no body, whatever length or coding the headers announce.
        if (m_status == 204 || m_status == 304) {
            m_state = Done;
        } else if (m_chunked) {
            m_state = ChunkSize;
        } else if (m_length >= 0) {
            // Refuses on the announced length alone, before any of the body is read.
            if (m_length > m_limits.maxBodyBytes) {
                tooLarge();
                return;
            }
            m_left = m_length;
            m_state = Body;
            if (m_left == 0)
                finishBody();
        } else {
            // Neither chunks nor a length: the body runs until the peer closes, which closed()
            // takes as its end.
            m_left = -1;
            m_state = Body;
        }
    }

    // The decoder for a content or transfer coding; false for one that is
    // not decoded here.
    static bool compression(const QByteArray& coding, BodyDecoder::Kind* kind)
    {
        // A reply without the header leaves the coding empty, which means the same as identity.
        if (coding.isEmpty() || coding == "identity")
            *kind = BodyDecoder::Identity;
        else if (coding == "gzip" || coding == "x-gzip")
            *kind = BodyDecoder::Gzip;
        else if (coding == "deflate")
            *kind = BodyDecoder::Deflate;
        else
            return false;
        return true;
    }

    void chunkSize(const QByteArray& line)
    {
        QByteArray digits = line;
        const int semicolon = digits.indexOf(';');
        // Whatever follows a semicolon is a chunk extension and is dropped: "1a;x=y" leaves "1a",
        // a chunk of 26 bytes.
        if (semicolon >= 0)
            digits.truncate(semicolon);
        digits = digits.trimmed();
        bool ok = false;
        // 15 hex digits are at most 60 bits, which fit in a qint64. Longer text leaves ok false
        // and is refused, as is an empty line.
        const qint64 n = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
        if (!ok || n < 0) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("bad chunk size"));
            return;
        }
        if (n == 0) {
            m_state = Trailers;
            return;
        }
        // Tested with the chunk's full size, so a chunk that would pass the limit is refused
        // before its data is read.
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
        // For a body that runs until the close this is the only check on the size received, as no
        // length was known beforehand.
        if (m_rawBody > m_limits.maxBodyBytes) {
            tooLarge();
            return;
        }
        // Two limits apply: m_rawBody counts bytes as received, maxDecodedBytes holds for what the
        // decoder makes of them.
        switch (m_decoder.add(data, n, m_output, m_limits.maxDecodedBytes)) {
        case BodyDecoder::Ok:
            break;
        case BodyDecoder::TooLarge:
            tooLarge();
            break;
        case BodyDecoder::Corrupt:
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("corrupt compressed body"));
            break;
        case BodyDecoder::Refused:
            fail(QNetworkReply::UnknownContentError, QStringLiteral("body not taken"));
            break;
        }
    }

    void finishBody()
    {
        // All framed bytes may have arrived while the gzip or deflate stream inside them is still
        // incomplete.
        if (!m_decoder.ended()) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("compressed body cut short"));
            return;
        }
        m_state = Done;
    }

    void tooLarge()
    {
        // Drops what was kept so far; bytes already given to a sink stay with it.
        m_body.clear();
        m_tooLarge = true;
        fail(QNetworkReply::OperationCanceledError, QStringLiteral("reply larger than allowed"));
    }

    const Limits m_limits;
    State m_state = StatusLine;
    QByteArray m_line;
    qint64 m_headerBytes = 0;
    int m_headerLines = 0;
    int m_interim = 0;
    int m_status = 0;
    QString m_statusText;
    bool m_tooLarge = false;
    qint64 m_length = -1;
    bool m_chunked = false;
    QList<QByteArray> m_transferCodings;
    QByteArray m_encoding;
    // Bytes still to come in the current body or chunk, or -1 when the body ends with the
    // connection.
    qint64 m_left = -1;
    qint64 m_rawBody = 0;
    BodyDecoder m_decoder;
    QByteArray m_body;
    Output m_output;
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
    // An IPv6 address needs brackets, or its colons would run into the port: ::1 on port 8080
    // becomes "[::1]:8080".
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != defaultPort)
        host += ':' + QByteArray::number(url.port());
    return host;
}

} // namespace

// Statuses without an entry of their own fall back by range: 502 gives UnknownServerError and 422
// UnknownContentError. Anything below 400 is no error, including a redirect such as 302, which
// start() does not follow.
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

struct Exchange::Private
{
    Private(const QByteArray& m, const Request& r, const Limits& l)
        : method(m)
        , request(r)
        , parser(l)
    {
    }

    QByteArray method;
    Request request;
    ReplyParser parser;
    std::function<bool(const char*, qint64)> sink;
    std::unique_ptr<QTcpSocket> socket;
    // The same object as socket, seen as its TLS type; null for plain http. The unique_ptr owns
    // it.
    QSslSocket* ssl = nullptr;
    QTimer deadline;
    Outcome out;
    QByteArray head;
    bool started = false;
    bool finished = false;
    bool aborted = false;
    // False until the connection, and for https the TLS handshake, is complete; sendMore does
    // nothing before that.
    bool sending = false;
    int sendStage = 0;  // 0 head, 1 file, 2 tail, 3 all written
    qint64 fileSent = 0;
    // Starts at -1 so that the end of the headers is reported once as progress, even with 0 body
    // bytes.
    qint64 reportedBody = -1;

    void silence(Exchange* owner);
};

Exchange::Exchange(const QByteArray& method, const Request& request, const Limits& limits, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(method, request, limits))
{
}

Exchange::~Exchange()
{
    if (d->socket) {
        // Comes before abort(), whose disconnected signal would otherwise run the handlers on an
        // object being destroyed.
        d->socket->disconnect(this);
        d->socket->abort();
    }
}

bool Exchange::isRunning() const
{
    return d->started && !d->finished;
}

// Goes back to 0 when the reply fails later on, even if its status had already been read.
int Exchange::status() const
{
    return d->parser.finalStatus();
}

const Outcome& Exchange::outcome() const
{
    return d->out;
}

// Must be called before start(), which passes the sink to the parser. With a sink set, the
// outcome's body stays empty.
void Exchange::setBodySink(std::function<bool(const char*, qint64)> sink)
{
    d->sink = std::move(sink);
}

// The socket says nothing more to us; it is closed from the event loop, as
// this may run inside one of its signals.
void Exchange::Private::silence(Exchange* owner)
{
    finished = true;
    deadline.stop();
    if (!socket)
        return;
    socket->disconnect(owner);
    QTcpSocket* s = socket.get();
    // The socket is the context of the queued call, so the call is dropped if the socket is
    // destroyed first.
    QMetaObject::invokeMethod(s, [s]() { s->abort(); }, Qt::QueuedConnection);
}

void Exchange::abort()
{
    // Set even when the exchange has already finished: a finished() still waiting in the event
    // loop is then not emitted. The outcome reached before stays as it is.
    d->aborted = true;
    if (d->finished)
        return;
    d->silence(this);
    d->out.error = QNetworkReply::OperationCanceledError;
    d->out.reason = QStringLiteral("aborted");
}

void Exchange::start(int timeoutMs)
{
    // An Exchange carries one request; a second start() does nothing.
    if (d->started)
        return;
    d->started = true;
    if (d->sink)
        d->parser.setOutput(d->sink);

    // Ends the exchange: what is known becomes the outcome, and finished()
    // follows from the event loop.
    auto finish = [this]() {
        // Several signals can report the same end, such as an error followed by disconnected; the
        // first one decides.
        if (d->finished)
            return;
        // A reply is an answer only to a request the peer could have read
        // whole: every byte of it handed to the system.
        const bool requestSent = d->sendStage == 3 && d->socket && d->socket->bytesToWrite() == 0;
        d->silence(this);
        Outcome& o = d->out;
        ReplyParser& parser = d->parser;
        o.statusText = parser.statusText();
        o.tooLarge = parser.isTooLarge();
        // The time-out comes first and replaces any other result. A socket error already stored in
        // o.error comes next, since the later branches need it to be 0.
        if (o.timedOut) {
            o.error = QNetworkReply::OperationCanceledError;
            o.reason = QStringLiteral("time-out");
        } else if (parser.state() == ReplyParser::Done && o.error == 0 && !requestSent) {
            o.error = QNetworkReply::ProtocolFailure;
            o.reason = QStringLiteral("reply before the whole request was sent");
        } else if (parser.state() == ReplyParser::Done && o.error == 0) {
            o.answered = true;
            o.status = parser.status();
            o.error = errorForStatus(o.status);
            if (!d->sink)
                o.body = parser.takeBody();
        } else if (parser.state() == ReplyParser::Failed && o.error == 0) {
            o.error = parser.error();
            o.reason = parser.reason();
        }
        // Queued so that finished() does not fire inside start() or a socket signal. runLocally
        // depends on this: for a bad address a direct signal would call quit before exec, and the
        // loop would then wait without end.
        QMetaObject::invokeMethod(
            this,
            [this]() {
                if (!d->aborted)
                    emit finished();
            },
            Qt::QueuedConnection);
    };
    auto failWith = [this, finish](int error, const QString& reason) {
        // The first error is kept, as later ones are often only its consequences.
        if (d->out.error == 0) {
            d->out.error = error;
            d->out.reason = reason;
        }
        finish();
    };

    const QUrl& url = d->request.url;
    const QString scheme = url.scheme().toLower();
    const bool tls = scheme == QLatin1String("https");
    // Ends before a socket exists, which is why silence and finish both allow for a null one.
    if ((!tls && scheme != QLatin1String("http")) || url.host().isEmpty()) {
        failWith(QNetworkReply::ProtocolUnknownError, QStringLiteral("not an http or https address"));
        return;
    }
    const int defaultPort = tls ? 443 : 80;

    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    const Request& request = d->request;
    QByteArray head = d->method + ' ' + path + " HTTP/1.1\r\nHost: " + hostHeader(url, defaultPort) + "\r\n";
    // Lets a header from the request replace the default of the same name, in whatever case it is
    // written.
    auto given = [&](const char* name) {
        for (const auto& h : request.headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    for (const auto& h : request.headers)
        head += h.first + ": " + h.second + "\r\n";
    // The body is sent in three parts, head, file and tail, and all of them count towards the
    // length announced.
    const qint64 length = request.head.size() + (request.file ? request.fileSize : 0) + request.tail.size();
    // A request other than GET states its length even when that is 0, so the peer does not wait
    // for a body.
    if (length > 0 || d->method != "GET")
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    // The connection serves this one exchange, and a reply without length or chunks can end with
    // its close.
    head += "Connection: close\r\n";
    if (!given("Accept-Encoding"))
        head += "Accept-Encoding: gzip, deflate\r\n";
    if (!given("Accept-Language"))
        head += "Accept-Language: en-US,*\r\n";
    if (!given("User-Agent"))
        head += "User-Agent: Mozilla/5.0\r\n";
    head += "\r\n";
    // The first part of the body travels in the same write as the HTTP headers.
    head += request.head;
    d->head = head;

    if (tls) {
        d->ssl = new QSslSocket;
        d->ssl->setSslConfiguration(DeviceSettings::sslConfiguration());
        d->ssl->setPeerVerifyName(url.host());
        d->socket.reset(d->ssl);
    } else {
        d->socket = std::make_unique<QTcpSocket>();
    }
    QTcpSocket* socket = d->socket.get();
    // Qt reads no further ahead of us than this.
    socket->setReadBufferSize(kChunk);

    // Runs once when sending may begin and again on each bytesWritten, adding data only while less
    // than 64 KiB is queued, so a large file is not loaded whole. A file of 150000 bytes goes out
    // in pieces of at most 65536, 65536 and 18928 bytes.
    auto sendMore = [this, failWith]() {
        Private& p = *d;
        if (!p.sending || p.finished)
            return;
        while (p.sendStage < 3 && p.socket->bytesToWrite() < kChunk) {
            if (p.sendStage == 0) {
                p.socket->write(p.head);
                p.head.clear();
                p.sendStage = p.request.file ? 1 : 2;
            } else if (p.sendStage == 1) {
                // Reads no further than fileSize even if the file has grown, since Content-Length
                // has already been sent.
                const qint64 want = qMin(kChunk, p.request.fileSize - p.fileSent);
                if (want <= 0) {
                    p.sendStage = 2;
                    continue;
                }
                const QByteArray piece = p.request.file->read(want);
                // The announced length can no longer be met, so the exchange fails instead of
                // leaving the peer waiting.
                if (piece.isEmpty()) {
                    failWith(QNetworkReply::UnknownNetworkError, QStringLiteral("upload file ended early"));
                    return;
                }
                p.socket->write(piece);
                p.fileSent += piece.size();
            } else {
                p.socket->write(p.request.tail);
                p.sendStage = 3;
            }
        }
    };
    auto readSome = [this, finish]() {
        char buffer[kChunk];
        Private& p = *d;
        while (!p.finished && p.socket->bytesAvailable() > 0) {
            const qint64 n = p.socket->read(buffer, sizeof(buffer));
            if (n <= 0)
                break;
            emit bytesArrived();
            // A slot connected to bytesArrived or progress may call abort(), after which nothing
            // more may be parsed.
            if (p.finished)
                return;
            p.parser.feed(buffer, n);
            const qint64 raw = p.parser.rawBodyBytes();
            // Reports raw bytes, before decoding, so that they compare with the announced length,
            // and only when the count has changed.
            if (p.parser.state() >= ReplyParser::Body && p.parser.state() != ReplyParser::Failed
                && raw != p.reportedBody) {
                p.reportedBody = raw;
                emit progress(raw, p.parser.contentLength());
                if (p.finished)
                    return;
            }
            if (p.parser.state() == ReplyParser::Done || p.parser.state() == ReplyParser::Failed)
                finish();
        }
    };
    auto closed = [this, finish, readSome]() {
        if (d->finished)
            return;
        // Bytes still in the socket's buffer are parsed before the parser hears of the close;
        // otherwise the end of the reply would be lost.
        readSome();
        if (d->finished)
            return;
        d->parser.closed();
        finish();
    };

    auto startSending = [this, sendMore]() {
        emit bytesArrived();
        d->sending = true;
        sendMore();
    };
    // For https the plain connected signal comes too early: the request has to wait until the
    // handshake is done.
    if (d->ssl)
        connect(d->ssl, &QSslSocket::encrypted, this, startSending);
    else
        connect(socket, &QTcpSocket::connected, this, startSending);
    connect(socket, &QTcpSocket::bytesWritten, this, sendMore);
    connect(socket, &QTcpSocket::readyRead, this, readSome);
    connect(socket, &QTcpSocket::disconnected, this, closed);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, closed, failWith](QAbstractSocket::SocketError e) {
        if (d->finished)
            return;
        // The peer closing is the usual end after "Connection: close", so the parser decides
        // whether the reply was complete.
        if (e == QAbstractSocket::RemoteHostClosedError) {
            closed();
            return;
        }
        failWith(errorForSocket(e), d->socket->errorString());
    });
    if (d->ssl) {
        // TLS errors are not ignored: the first one ends the exchange and gives the reason.
        connect(d->ssl, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), this,
                [failWith](const QList<QSslError>& errors) {
                    failWith(QNetworkReply::SslHandshakeFailedError,
                             errors.isEmpty() ? QStringLiteral("TLS error") : errors.first().errorString());
                });
    }
    d->deadline.setSingleShot(true);
    d->deadline.setTimerType(Qt::PreciseTimer);
    // One deadline covers connecting, sending and receiving together; arriving data does not
    // restart it.
    connect(&d->deadline, &QTimer::timeout, this, [this, finish]() {
        d->out.timedOut = true;
        finish();
    });

    // A time-out of 0 or less means no deadline at all.
    if (timeoutMs > 0)
        d->deadline.start(timeoutMs);
    if (d->ssl)
        d->ssl->connectToHostEncrypted(url.host(), quint16(url.port(defaultPort)));
    else
        socket->connectToHost(url.host(), quint16(url.port(defaultPort)));
}

namespace {

// Blocks its caller, but the nested loop goes on handling the thread's other events, so slots may
// run in the meantime.
Outcome runLocally(const QByteArray& method, const Request& request, int timeoutMs, const Limits& limits)
{
    Exchange exchange(method, request, limits);
    QEventLoop loop;
    QObject::connect(&exchange, &Exchange::finished, &loop, &QEventLoop::quit);
    // At least 1 ms, because start() takes 0 or less as no deadline and the loop could then wait
    // without limit.
    exchange.start(qMax(1, timeoutMs));
    loop.exec();
    return exchange.outcome();
}

} // namespace

Outcome post(const Request& request, int timeoutMs, const Limits& limits)
{
    return runLocally("POST", request, timeoutMs, limits);
}

Outcome get(const Request& request, int timeoutMs, const Limits& limits)
{
    return runLocally("GET", request, timeoutMs, limits);
}

} // namespace HttpExchange
