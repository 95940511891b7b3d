// Replies of an SMTP server. A loopback peer sends the input (less its first
// byte, which picks plain or STARTTLS) as everything the server says on one
// connection, then closes its side; the client greets, sends one mail and quits.
#include "report/emailaddress.h"
#include "report/mimemessage.h"
#include "report/mimetext.h"
#include "report/smtpclient.h"
#include "fuzz/fuzzsupport.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// One detached thread serves connections one at a time, each with one script taken in the order
// queued. m_mutex guards m_scripts alone; the socket and port are set before the thread starts and
// do not change after, so they are read without it.
class Peer
{
public:
    Peer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves port 0, so the kernel picks a free port, which getsockname
        // reads back below.
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), len) != 0
            || ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            Fuzz::fail("no loopback peer");
        m_port = ntohs(a.sin_port);
        // The thread uses this object until the process ends, so a Peer must never be destroyed.
        std::thread([this] { serve(); }).detach();
    }

    quint16 port() const { return m_port; }

    // What the peer sends on the next connection.
    void script(const QByteArray& bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scripts.push_back(bytes);
        m_ready.notify_one();
    }

private:
    void serve()
    {
        for (;;) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            QByteArray bytes;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // The condition also covers a script queued before the wait began, whose
                // notification nobody heard.
                m_ready.wait(lock, [this] { return !m_scripts.empty(); });
                bytes = m_scripts.front();
                m_scripts.pop_front();
            }
            const char* p = bytes.constData();
            qint64 left = bytes.size();
            while (left > 0) {
                // send may take only part of the bytes; without MSG_NOSIGNAL a client that hung up
                // early would end the process with SIGPIPE.
                const ssize_t n = ::send(fd, p, size_t(left), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                p += n;
                left -= n;
            }
            ::shutdown(fd, SHUT_WR);
            // Reads until the client closes, since closing with unread bytes can reset the
            // connection and lose replies the client has yet to read.
            char sink[4096];
            while (::recv(fd, sink, sizeof(sink), 0) > 0) {
            }
            ::close(fd);
        }
    }

    int m_listen = -1;
    quint16 m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<QByteArray> m_scripts;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Fuzz::setUp(true);
    static Peer* const peer = new Peer;
    peer->script(Fuzz::bytes(data + 1, size - 1));

    // Only bit 0 counts: 0x02 picks plain, 0x03 STARTTLS.
    SmtpClient client(QStringLiteral("127.0.0.1"), peer->port(),
                      (data[0] & 1) ? SmtpClient::StartTlsConnection : SmtpClient::PlainConnection);
    client.setConnectionTimeout(5000);
    client.setResponseTimeout(5000);
    client.setSendMessageTimeout(5000);
    client.setDataTimeout(5000);
    if (!client.connectToHost())
        return 0;
    if (client.getResponseCode() != 250)
        Fuzz::fail("greeting accepted without a 250 reply to EHLO");

    MimeMessage message;
    message.setSender(new EmailAddress(QStringLiteral("device@example.org")));
    message.addRecipient(new EmailAddress(QStringLiteral("parent@example.org")));
    message.setSubject(QStringLiteral("Report"));
    // The line holding a single dot would end the SMTP data early unless the client doubles it.
    MimeText text(QStringLiteral("Pass\n.\n"));
    message.addPart(&text);
    const bool sent = client.sendMail(message);
    // Checked one way: a failed send is a valid outcome for a garbled script.
    if (sent && (client.getResponseCode() != 250 || !client.messageSent()))
        Fuzz::fail("mail reported sent without a 250 reply to all of it");
    client.quit();
    return 0;
}
