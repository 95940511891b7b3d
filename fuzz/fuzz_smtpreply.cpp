// Replies of an SMTP server. A loopback peer holds the input (less its first
// byte, which picks plain or STARTTLS) as everything the server says on one
// connection, and says it as a server would: the greeting on connecting, then
// one reply (up to a line that ends it) for each command line the client
// sends, the mail's text taken whole after a 3xx reply to DATA. A client that
// sends nothing within a short while gets the next reply anyway. Once the
// replies run out the peer closes its side. The client greets, sends one mail
// and quits.
#include "report/emailaddress.h"
#include "report/mimemessage.h"
#include "report/mimetext.h"
#include "report/smtpclient.h"
#include "report/smtpreply.h"
#include "fuzz/fuzzsupport.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// How long the peer waits for a command before it sends the next reply.
const int kIdleMs = 50;

// The input cut into replies: each ends after a line that ends a reply, the
// rest (no such line) is the last.
std::deque<QByteArray> replies(const QByteArray& bytes)
{
    std::deque<QByteArray> out;
    int begin = 0;
    int at = 0;
    while (at < bytes.size()) {
        const int eol = bytes.indexOf('\n', at);
        const int end = eol < 0 ? bytes.size() : eol + 1;
        if (eol < 0 || SmtpReplyReader::parseLine(bytes.mid(at, end - at)).last) {
            out.push_back(bytes.mid(begin, end - begin));
            begin = end;
        }
        at = end;
    }
    return out;
}

class Connection
{
public:
    explicit Connection(int fd) : m_fd(fd) {}

    bool send(const QByteArray& bytes)
    {
        const char* p = bytes.constData();
        qint64 left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::send(m_fd, p, size_t(left), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            p += n;
            left -= n;
        }
        return true;
    }

    // The next line the client sends (without its end); empty with idle set
    // when none came in time, false once the client is gone.
    bool line(QByteArray* out, bool* idle)
    {
        *idle = false;
        for (;;) {
            const int eol = m_buffer.indexOf('\n');
            if (eol >= 0) {
                *out = m_buffer.left(eol);
                if (out->endsWith('\r'))
                    out->chop(1);
                m_buffer.remove(0, eol + 1);
                return true;
            }
            pollfd p {m_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, kIdleMs);
            if (ready == 0) {
                *idle = true;
                out->clear();
                return true;
            }
            char chunk[4096];
            const ssize_t n = ready < 0 ? -1 : ::recv(m_fd, chunk, sizeof(chunk), 0);
            if (n <= 0)
                return false;
            m_buffer.append(chunk, int(n));
        }
    }

private:
    int m_fd;
    QByteArray m_buffer;
};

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

    // What the peer says on the next connection.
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
                m_ready.wait(lock, [this] { return !m_scripts.empty(); });
                bytes = m_scripts.front();
                m_scripts.pop_front();
            }
            converse(fd, replies(bytes));
            ::close(fd);
        }
    }

    static void converse(int fd, std::deque<QByteArray> left)
    {
        Connection c(fd);
        QByteArray command;
        bool idle = false;
        while (!left.empty()) {
            const QByteArray reply = left.front();
            left.pop_front();
            if (!c.send(reply))
                return;
            if (left.empty())
                break;
            if (!c.line(&command, &idle))
                return;
            if (!idle && command.toUpper() == "DATA" && reply.startsWith('3')) {
                do {
                    if (!c.line(&command, &idle))
                        return;
                } while (idle || command != ".");
            }
        }
        // Then whatever the client still says, until it closes.
        ::shutdown(fd, SHUT_WR);
        while (c.line(&command, &idle)) {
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
