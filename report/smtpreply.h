#pragma once

#include <QByteArray>
#include <QString>

// Splits the bytes an SMTP server sends into reply lines, with a size cap on
// a line and on a whole (multi-line) reply. Knows nothing of sockets, so any
// byte string can be fed to it.
class SmtpReplyReader
{
public:
    // A reply line is at most this long (line end included); RFC 5321 asks
    // for 512, servers are given some room.
    static const int kMaxLineBytes = 4096;
    // A whole reply, continuation lines included.
    static const int kMaxReplyBytes = 64 * 1024;

    struct Line {
        QString text;      // up to the first NUL, line end included
        int code = 0;      // the first three characters as a number, 0 when they are none
        bool last = false; // the line ends its reply
    };

    enum Step { GotLine, NeedMore, TooLong };

    // Begins a new reply; bytes already buffered stay.
    void startReply();
    void append(const QByteArray& bytes);
    // The next line of the current reply, NeedMore when no complete line is
    // buffered, TooLong once a line or the reply is over its cap.
    Step next(Line* line);
    int buffered() const { return m_buffer.size(); }

    static Line parseLine(const QByteArray& line);

private:
    QByteArray m_buffer;
    int m_replyBytes = 0;
};
