/*
 * Holds an SMTP dialogue in blocking steps over one socket, plain or TLS. The expected order is
 * connectToHost(), login() where needed, sendMail(), then quit(). Each command goes out through
 * sendMessage() and writeData(), and waitForResponse() then leaves the server's answer in
 * responseCode and responseText, which the public methods compare with the code they need. Failed
 * waits travel as exceptions between the internal helpers and become a false result at the public
 * methods. The waits of these steps are cut to the overall deadline by boundedBy().
 */
#include "report/smtpclient.h"

#include "core/devicesettings.h"
#include "report/emailaddress.h"
#include "report/mimemessage.h"

#include <QDebug>
#include <QSslSocket>
#include <QTcpSocket>

#include <climits>

namespace {

// Bytes taken from the socket at a time; also the most its buffer holds.
const int kReadChunk = 16 * 1024;

// Guards against text that would end a command early and start another one. Shared by the address
// checks in sendMail() and by sendMessage().
bool breaksLine(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Every line end of the message becomes CR LF, then lines that begin with "."
// get a second one.
QByteArray dataBlock(const QString& text)
{
    // For example, "a\n.b" becomes "a\r\n..b". The receiver strips the extra dot; without it, a
    // line holding a single "." would end the message in the middle.
    QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size() + in.size() / 32 + 4);
    // Starts true because the first line of the text may begin with a dot too.
    bool lineStart = true;
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '\r' || c == '\n') {
            // A CR LF pair counts as one line end, while a lone CR or a lone LF is turned into a
            // full pair as well.
            if (c == '\r' && i + 1 < in.size() && in.at(i + 1) == '\n')
                ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = false;
    }
    return out;
}

} // namespace

SmtpClient::SmtpClient(const QString& host, int port, ConnectionType connectionType)
    : socket(nullptr)
    , host(host)
    , port(port)
    , connectionType(connectionType)
    , name(QStringLiteral("localhost"))
    , authMethod(AuthPlain)
    , connectionTimeout(5000)
    , responseTimeout(5000)
    , sendMessageTimeout(60000)
    , dataTimeout(600000)
    , deadline(QDeadlineTimer::Forever)
    , dataSent(false)
    , responseCode(0)
{
    setConnectionType(connectionType);
}

SmtpClient::~SmtpClient() = default;

void SmtpClient::setConnectionType(ConnectionType ct)
{
    // Replaces the socket, so an open connection is lost and a pointer obtained earlier from
    // getSocket() dangles. Call it before connectToHost(), not during a dialogue.
    connectionType = ct;
    delete socket;
    socket = nullptr;
    switch (ct) {
    case PlainConnection:
        socket = new QTcpSocket(this);
        break;
    case SslConnection:
    case StartTlsConnection: {
        auto* ssl = new QSslSocket(this);
        ssl->setSslConfiguration(DeviceSettings::sslConfiguration());
        socket = ssl;
        break;
    }
    }
    // What a flooding server sends waits in the kernel, not here.
    socket->setReadBufferSize(kReadChunk);
    connect(socket, &QAbstractSocket::stateChanged, this, &SmtpClient::socketStateChanged);
    connect(socket, &QAbstractSocket::errorOccurred, this, &SmtpClient::socketError);
    connect(socket, &QIODevice::readyRead, this, &SmtpClient::socketReadyRead);
}

const QString& SmtpClient::getHost() const { return host; }
void SmtpClient::setHost(const QString& host) { this->host = host; }
int SmtpClient::getPort() const { return port; }
void SmtpClient::setPort(int port) { this->port = port; }
const QString& SmtpClient::getName() const { return name; }
void SmtpClient::setName(const QString& name) { this->name = name; }
SmtpClient::ConnectionType SmtpClient::getConnectionType() const { return connectionType; }
const QString& SmtpClient::getUser() const { return user; }
void SmtpClient::setUser(const QString& user) { this->user = user; }
const QString& SmtpClient::getPassword() const { return password; }
void SmtpClient::setPassword(const QString& password) { this->password = password; }
SmtpClient::AuthMethod SmtpClient::getAuthMethod() const { return authMethod; }
void SmtpClient::setAuthMethod(AuthMethod method) { authMethod = method; }
const QString& SmtpClient::getResponseText() const { return responseText; }
int SmtpClient::getResponseCode() const { return responseCode; }
int SmtpClient::getConnectionTimeout() const { return connectionTimeout; }
void SmtpClient::setConnectionTimeout(int msec) { connectionTimeout = msec; }
int SmtpClient::getResponseTimeout() const { return responseTimeout; }
void SmtpClient::setResponseTimeout(int msec) { responseTimeout = msec; }
int SmtpClient::getSendMessageTimeout() const { return sendMessageTimeout; }
void SmtpClient::setSendMessageTimeout(int msec) { sendMessageTimeout = msec; }
int SmtpClient::getDataTimeout() const { return dataTimeout; }
void SmtpClient::setDataTimeout(int msec) { dataTimeout = msec; }
QDeadlineTimer SmtpClient::getDeadline() const { return deadline; }
void SmtpClient::setDeadline(QDeadlineTimer d) { deadline = d; }
// Set in sendMail() and not reset here, so it tells about the object's whole life rather than the
// latest call.
bool SmtpClient::messageSent() const { return dataSent; }
QTcpSocket* SmtpClient::getSocket() { return socket; }

// Returns true once the server has greeted with 220 and accepted EHLO, for STARTTLS a second time
// under encryption. The connection type chosen earlier fixes the class of the socket, which is
// what makes the static casts below valid.
bool SmtpClient::connectToHost()
{
    switch (connectionType) {
    case SslConnection:
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(host, quint16(port));
        break;
    case PlainConnection:
    case StartTlsConnection:
        socket->connectToHost(host, quint16(port), QIODevice::ReadWrite);
        break;
    }

    // Any failure to connect, a refused connection included, is reported as
    // ConnectionTimeoutError.
    if (!socket->waitForConnected(remainingMs(boundedBy(connectionTimeout)))) {
        emit smtpError(ConnectionTimeoutError);
        return false;
    }

    try {
        waitForResponse();
        if (responseCode != 220) {
            emit smtpError(TransientReplyError);
            return false;
        }

        if (!greet())
            return false;

        if (connectionType == StartTlsConnection) {
            sendMessage(QStringLiteral("STARTTLS"));
            waitForResponse();
            if (responseCode != 220) {
                emit smtpError(TransientReplyError);
                return false;
            }
            // Bytes that came before the handshake were never protected by
            // TLS; a server that sends them is not trusted any further.
            if (repliedEarly()) {
                qDebug("SMTP: unexpected data after STARTTLS, connection dropped");
                // abort() drops the connection at once and discards the buffers, so the early
                // bytes cannot be read later as replies to encrypted commands.
                socket->abort();
                return false;
            }

            auto* ssl = static_cast<QSslSocket*>(socket);
            ssl->startClientEncryption();
            if (!ssl->waitForEncrypted(remainingMs(boundedBy(connectionTimeout)))) {
                qDebug() << ssl->errorString();
                emit smtpError(ConnectionTimeoutError);
                return false;
            }

            // The server forgets what it learned before the handshake, and its capabilities may
            // differ under TLS, so the dialogue starts over with EHLO.
            if (!greet())
                return false;
        }
    } catch (const StepException&) {
        // A timeout has already emitted its own error at the point where it was thrown.
        return false;
    }
    return true;
}

// Can throw a StepException, for instance when the name holds a line break, so it has to be called
// inside a try block.
bool SmtpClient::greet()
{
    sendMessage(QLatin1String("EHLO ") + name);
    waitForResponse();
    if (responseCode != 250) {
        emit smtpError(TransientReplyError);
        return false;
    }
    return true;
}

bool SmtpClient::login()
{
    return login(user, password, authMethod);
}

// Uses the credentials passed in and leaves the stored ones alone. For StartTlsConnection it works
// only after connectToHost() has finished the handshake; on a plain QTcpSocket the cast gives null
// and the login is refused.
bool SmtpClient::login(const QString& user, const QString& password, AuthMethod method)
{
    // Credentials only ever travel encrypted.
    auto* ssl = qobject_cast<QSslSocket*>(socket);
    if (!ssl || !ssl->isEncrypted()) {
        qDebug("SMTP: login refused on an unencrypted connection");
        emit smtpError(AuthenticationFailedError);
        return false;
    }

    try {
        if (method == AuthPlain) {
            // PLAIN packs an empty authorisation identity, the user and the password, separated by
            // NUL bytes. User "u" with password "p" gives the bytes 0, 'u', 0, 'p', sent as
            // "AHUAcA==".
            const QByteArray credentials = QByteArray(1, '\0') + user.toUtf8() + QByteArray(1, '\0') + password.toUtf8();
            sendMessage(QLatin1String("AUTH PLAIN ") + QString::fromLatin1(credentials.toBase64()));
            waitForResponse();
            if (responseCode != 235) {
                emit smtpError(AuthenticationFailedError);
                return false;
            }
        } else if (method == AuthLogin) {
            // LOGIN asks in two rounds: 334 requests the user, a second 334 the password, and 235
            // accepts. The prompt texts are not examined; the order alone decides what is sent.
            sendMessage(QStringLiteral("AUTH LOGIN"));
            waitForResponse();
            if (responseCode != 334) {
                emit smtpError(AuthenticationFailedError);
                return false;
            }
            sendMessage(QString::fromLatin1(user.toUtf8().toBase64()));
            waitForResponse();
            if (responseCode != 334) {
                emit smtpError(AuthenticationFailedError);
                return false;
            }
            sendMessage(QString::fromLatin1(password.toUtf8().toBase64()));
            waitForResponse();
            if (responseCode != 235) {
                emit smtpError(AuthenticationFailedError);
                return false;
            }
        }
    } catch (const StepException&) {
        // Emitted in addition to the timeout error, so a listener may hear of two errors for one
        // failed login.
        emit smtpError(AuthenticationFailedError);
        return false;
    }
    return true;
}

bool SmtpClient::sendMail(MimeMessage& email)
{
    // A message without a sender goes out as "MAIL FROM:<>", the empty return path.
    const QString from = email.getSender() ? email.getSender()->getAddress() : QString();
    QStringList recipients;
    // Bcc addresses must be in this list, as the server delivers to the RCPT commands and not to
    // the message headers.
    for (auto type : {MimeMessage::RecipientTo, MimeMessage::RecipientCc, MimeMessage::RecipientBcc}) {
        for (const EmailAddress* a : email.getRecipients(type))
            recipients << a->getAddress();
    }
    // An address with a line break would smuggle in commands of its own.
    if (breaksLine(from)) {
        qDebug("SMTP: sender address refused");
        return false;
    }
    // All addresses are checked before the first command, so a bad one does not leave a
    // transaction half begun on the server.
    for (const QString& r : qAsConst(recipients)) {
        if (breaksLine(r)) {
            qDebug("SMTP: recipient address refused");
            return false;
        }
    }

    try {
        sendMessage(QLatin1String("MAIL FROM:<") + from + QLatin1Char('>'));
        waitForResponse();
        if (responseCode != 250)
            return false;

        for (const QString& r : qAsConst(recipients)) {
            sendMessage(QLatin1String("RCPT TO:<") + r + QLatin1Char('>'));
            waitForResponse();
            // One refused recipient fails the whole mail. This happens before DATA, so the other
            // recipients get nothing either.
            if (responseCode != 250)
                return false;
        }

        sendMessage(QStringLiteral("DATA"));
        waitForResponse();
        if (responseCode != 354)
            return false;
        // The only answer to come is the one to the final "."; a reply sent
        // before it would be taken for that answer.
        if (repliedEarly()) {
            qDebug("SMTP: reply before the message data, connection dropped");
            socket->abort();
            return false;
        }

        // The added line end puts the final "." on a line of its own: the text "hi" is followed by
        // CR LF and then by ".".
        writeData(dataBlock(email.toString()) + "\r\n");
        if (repliedEarly()) {
            qDebug("SMTP: reply during the message data, connection dropped");
            socket->abort();
            return false;
        }

        // From here on the server may take the message at any moment.
        dataSent = true;
        // The flag above is set before this write because a write that times out may still have
        // delivered the dot.
        sendMessage(QStringLiteral("."));
        waitForResponse(dataTimeout);
        // A false result from here on does not prove that the mail was lost. Consult messageSent()
        // before sending it again, or the recipient may get it twice.
        if (responseCode != 250)
            return false;
    } catch (const StepException&) {
        return false;
    }
    return true;
}

// Sends the command without waiting for the server's 221, and keeps step exceptions from reaching
// the caller.
void SmtpClient::quit()
{
    try {
        sendMessage(QStringLiteral("QUIT"));
    } catch (const SendMessageTimeoutException&) {
        // After abort() or a lost connection the socket is already unconnected and there is
        // nothing to shut down.
        const auto state = socket->state();
        if (state == QAbstractSocket::ConnectedState || state == QAbstractSocket::ConnectingState
            || state == QAbstractSocket::HostLookupState)
            socket->disconnectFromHost();
    } catch (const RefusedTextException&) {
    }
}

void SmtpClient::waitForResponse()
{
    waitForResponse(responseTimeout);
}

void SmtpClient::waitForResponse(int timeoutMs)
{
    // One deadline for the whole reply, however many lines it has.
    const QDeadlineTimer replyDeadline = boundedBy(timeoutMs);
    // Resets the count for the reply size but keeps buffered bytes, which may already hold the
    // start of this reply.
    reader.startReply();
    for (;;) {
        SmtpReplyReader::Line line;
        switch (reader.next(&line)) {
        case SmtpReplyReader::GotLine:
            // Overwritten by each line, so after a multi-line reply the text and code are those of
            // its last line.
            responseText = line.text;
            responseCode = line.code;
            // Emitted for every line with such a code, and callers may emit again when they reject
            // the reply.
            if (responseCode / 100 == 4)
                emit smtpError(TransientReplyError);
            if (responseCode / 100 == 5)
                emit smtpError(PermanentReplyError);
            if (line.last)
                return;
            // One read may have brought several lines, so the reader is drained before the socket
            // is waited on again.
            continue;
        case SmtpReplyReader::TooLong:
            qDebug("SMTP: reply over its size limit, connection dropped");
            socket->abort();
            throw ReplyTooLongException();
        case SmtpReplyReader::NeedMore:
            break;
        }
        // Bytes the socket already holds are taken even when the deadline has passed; only an
        // actual wait depends on the time left.
        if (socket->bytesAvailable() <= 0
            && (replyDeadline.hasExpired() || !socket->waitForReadyRead(remainingMs(replyDeadline)))) {
            emit smtpError(ResponseTimeoutError);
            throw ResponseTimeoutException();
        }
        reader.append(socket->read(kReadChunk));
    }
}

bool SmtpClient::repliedEarly()
{
    // Looks at the places a byte can wait in, nearest first: the reader's buffer, then the
    // socket's. Meant for moments when every reply due so far has been read, since any leftover
    // byte counts as early.
    if (reader.buffered() > 0 || socket->bytesAvailable() > 0)
        return true;
    // Bytes still in the kernel (or not yet decrypted) count too.
    return socket->waitForReadyRead(0) && socket->bytesAvailable() > 0;
}

void SmtpClient::sendMessage(const QString& text)
{
    // Checked before anything is written, so a refused command leaves the dialogue where it was.
    if (breaksLine(text))
        throw RefusedTextException();
    writeData(text.toUtf8() + "\r\n");
}

void SmtpClient::writeData(const QByteArray& bytes)
{
    // One deadline for the whole write, however many chunks it takes.
    const QDeadlineTimer writeDeadline = boundedBy(sendMessageTimeout);
    // This only queues the bytes. The loop body runs at least once, so a write on a dead socket,
    // which queues nothing, still fails in the wait instead of passing as sent.
    socket->write(bytes);
    do {
        if (writeDeadline.hasExpired() || !socket->waitForBytesWritten(remainingMs(writeDeadline))) {
            emit smtpError(SendMessageTimeoutError);
            throw SendMessageTimeoutException();
        }
    } while (socket->bytesToWrite() > 0);
}

QDeadlineTimer SmtpClient::boundedBy(int msec) const
{
    // A negative time sets no limit of its own, leaving the overall deadline. With 5000 ms asked
    // for and 2000 ms left overall, the result is the 2000 ms.
    const QDeadlineTimer own(msec < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msec));
    return deadline < own ? deadline : own;
}

int SmtpClient::remainingMs(const QDeadlineTimer& d)
{
    // Qt's waitFor functions take -1 as "no limit". An expired deadline gives 0, which checks once
    // without waiting, and longer times are capped to fit an int.
    if (d.isForever())
        return -1;
    return int(qMin<qint64>(d.remainingTime(), INT_MAX));
}

// These three slots are connected in setConnectionType() but do nothing here, because the blocking
// waits drive the dialogue.
void SmtpClient::socketStateChanged(QAbstractSocket::SocketState) {}
void SmtpClient::socketError(QAbstractSocket::SocketError) {}
void SmtpClient::socketReadyRead() {}
