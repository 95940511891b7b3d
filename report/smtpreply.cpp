/*
 * Cuts the bytes buffered by append() into reply lines. next() hands out one parsed line per call
 * and removes it from the buffer, while startReply() only resets the byte count that the cap on a
 * whole reply is checked against.
 */
#include "report/smtpreply.h"

namespace {

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void SmtpReplyReader::startReply()
{
    m_replyBytes = 0;
}

void SmtpReplyReader::append(const QByteArray& bytes)
{
    m_buffer += bytes;
}

SmtpReplyReader::Step SmtpReplyReader::next(Line* line)
{
    const int eol = m_buffer.indexOf('\n');
    const int size = eol >= 0 ? eol + 1 : m_buffer.size();
    // An unfinished line counts too, so a server that never sends a line break is stopped once
    // 4097 bytes are buffered.
    if (size > kMaxLineBytes || m_replyBytes + size > kMaxReplyBytes)
        return TooLong;
    if (eol < 0)
        return NeedMore;
    *line = parseLine(m_buffer.left(size));
    m_buffer.remove(0, size);
    m_replyBytes += size;
    return GotLine;
}

SmtpReplyReader::Line SmtpReplyReader::parseLine(const QByteArray& bytes)
{
    QByteArray line = bytes;
    const int nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    Line out;
    out.text = QString::fromUtf8(line.constData(), line.size());
    const bool numeric = line.size() >= 3 && isAsciiDigit(line.at(0)) && isAsciiDigit(line.at(1))
        && isAsciiDigit(line.at(2));
    // "250" gives 2 * 100 + 5 * 10 + 0 = 250.
    out.code = numeric ? (line.at(0) - '0') * 100 + (line.at(1) - '0') * 10 + (line.at(2) - '0') : 0;
    // "250 text" and a bare "250" end the reply; "250-" continues it.
    if (line.size() >= 4) {
        const char sep = line.at(3);
        out.last = sep == ' ' || (numeric && (sep == '\r' || sep == '\n'));
    }
    return out;
}
