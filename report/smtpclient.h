#pragma once

#include "report/smtpreply.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

class MimeMessage;
class QTcpSocket;

// Sends one mail to an SMTP submission server, waiting for every reply with
// a bounded blocking wait: each reply has one deadline for all its lines and
// a size cap. TLS connections always verify the server's certificate and
// host name; a login is only ever sent over TLS.
class SmtpClient : public QObject
{
    Q_OBJECT
public:
    enum AuthMethod { AuthPlain, AuthLogin };

    enum SmtpError {
        ConnectionTimeoutError,
        ResponseTimeoutError,
        SendMessageTimeoutError,
        AuthenticationFailedError,
        TransientReplyError,
        PermanentReplyError
    };

    enum ConnectionType { PlainConnection, SslConnection, StartTlsConnection };

    explicit SmtpClient(const QString& host = QStringLiteral("localhost"), int port = 25,
                        ConnectionType ct = PlainConnection);
    ~SmtpClient() override;

    const QString& getHost() const;
    void setHost(const QString& host);
    int getPort() const;
    void setPort(int port);
    const QString& getName() const;
    void setName(const QString& name);
    ConnectionType getConnectionType() const;
    void setConnectionType(ConnectionType ct);
    const QString& getUser() const;
    void setUser(const QString& user);
    const QString& getPassword() const;
    void setPassword(const QString& password);
    AuthMethod getAuthMethod() const;
    void setAuthMethod(AuthMethod method);
    const QString& getResponseText() const;
    int getResponseCode() const;
    int getConnectionTimeout() const;
    void setConnectionTimeout(int msec);
    int getResponseTimeout() const;
    void setResponseTimeout(int msec);
    int getSendMessageTimeout() const;
    void setSendMessageTimeout(int msec);
    // Bounds the wait for the server's answer to the end of the message
    // data (-1: up to the deadline); servers may take minutes to accept a
    // message.
    int getDataTimeout() const;
    void setDataTimeout(int msec);
    // No wait of any step goes past this moment (default: none).
    QDeadlineTimer getDeadline() const;
    void setDeadline(QDeadlineTimer deadline);
    // The whole message and its final "." went out: the server may have
    // taken it even when its answer never came.
    bool messageSent() const;
    QTcpSocket* getSocket();

    bool connectToHost();
    bool login();
    bool login(const QString& user, const QString& password, AuthMethod method = AuthPlain);
    bool sendMail(MimeMessage& email);
    void quit();

signals:
    void smtpError(SmtpClient::SmtpError e);

protected slots:
    void socketStateChanged(QAbstractSocket::SocketState state);
    void socketError(QAbstractSocket::SocketError error);
    void socketReadyRead();

protected:
    // Every failed step ends its public operation; none leaves it.
    class StepException {};
    class ResponseTimeoutException : public StepException {};
    class SendMessageTimeoutException : public StepException {};
    // Raised for a command that would break the dialogue (CR or LF inside).
    class RefusedTextException : public StepException {};
    // A reply line or a whole reply over its size cap.
    class ReplyTooLongException : public StepException {};

    void sendMessage(const QString& text);
    // EHLO and its 250; false (the error emitted) on any other reply.
    bool greet();
    void waitForResponse();
    void waitForResponse(int timeoutMs);
    void writeData(const QByteArray& bytes);
    // The server sent something that answers no command of ours yet.
    bool repliedEarly();
    // The sooner of now + msec and the overall deadline.
    QDeadlineTimer boundedBy(int msec) const;
    static int remainingMs(const QDeadlineTimer& deadline);

    QTcpSocket* socket;
    QString host;
    int port;
    ConnectionType connectionType;
    QString name;
    QString user;
    QString password;
    AuthMethod authMethod;
    int connectionTimeout;
    int responseTimeout;
    int sendMessageTimeout;
    int dataTimeout;
    QDeadlineTimer deadline;
    bool dataSent;
    QString responseText;
    int responseCode;
    SmtpReplyReader reader;
};
