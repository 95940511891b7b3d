/*
 * Turns the raw output of bluetoothctl into device records and a pairing verdict. Bytes pass
 * through LineSplitter into whole lines, plainLine strips escapes, controls and prompts from a
 * line, and the cleaned text goes either to parseScanLine or to a PairingJudge. The patterns of
 * parseScanLine are anchored at the start of the line, so they depend on that cleaning. Only the
 * splitter and the judge keep state between calls, so each new dialogue needs fresh ones.
 */
#include "report/btctltext.h"

#include <QRegularExpression>
#include <QStringList>

namespace BtctlText {

void LineSplitter::append(const QByteArray& bytes)
{
    m_buffer += bytes;
}

// Meant to be called after each append until it returns false; *line is written only on true.
bool LineSplitter::takeLine(QByteArray* line)
{
    for (;;) {
        const int eol = m_buffer.indexOf('\n');
        if (eol < 0) {
            // An endless line is not kept: it is dropped up to its end.
            if (m_buffer.size() > kMaxLineBytes) {
                m_buffer.clear();
                // The tail of the dropped line is still to come. After 5000 bytes without a line
                // end, the next bytes "xyz\nabc\n" lose "xyz" and give "abc".
                m_dropping = true;
            }
            return false;
        }
        // A long line may also arrive whole in one piece; 4096 bytes are kept, 4097 are not.
        const bool dropped = m_dropping || eol > kMaxLineBytes;
        m_dropping = false;
        if (!dropped) {
            *line = m_buffer.left(eol);
            m_buffer.remove(0, eol + 1);
            return true;
        }
        m_buffer.remove(0, eol + 1);
    }
}

QByteArray LineSplitter::takeRest()
{
    QByteArray rest;
    if (!m_dropping && m_buffer.size() <= kMaxLineBytes)
        rest = m_buffer;
    m_buffer.clear();
    m_dropping = false;
    return rest;
}

bool isValidMac(const QString& mac)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    return re.match(mac).hasMatch();
}

namespace {

const ushort ESC = 0x1B;

bool isC1(ushort u)
{
    return u >= 0x80 && u <= 0x9F;
}

// Removes ECMA-48 sequences: CSI (ESC [ or U+009B) to its final byte; OSC,
// DCS, SOS, PM and APC strings to BEL or ST; other ESC sequences to their
// final byte. An unfinished sequence runs to the end of the line.
QString withoutEscapes(const QString& in, bool* removed)
{
    QString out;
    out.reserve(in.size());
    const int n = in.size();
    int i = 0;
    while (i < n) {
        const ushort u = in.at(i).unicode();
        int kind = 0;  // 1 CSI, 2 string, 3 other ESC sequence
        int j = i + 1;
        if (u == ESC) {
            const ushort next = j < n ? in.at(j).unicode() : 0;
            if (next == '[') {
                kind = 1;
                ++j;
            } else if (next == ']' || next == 'P' || next == 'X' || next == '^' || next == '_') {
                kind = 2;
                ++j;
            } else {
                kind = 3;
            }
        } else if (u == 0x9B) {
            kind = 1;
        } else if (u == 0x9D || u == 0x90 || u == 0x98 || u == 0x9E || u == 0x9F) {
            kind = 2;
        }
        if (!kind) {
            out.append(in.at(i));
            ++i;
            continue;
        }
        *removed = true;
        if (kind == 1) {
            // In ESC[0;94m this passes "0;94", and the final byte check below takes the "m". A
            // character that cannot be a final byte is left as text.
            while (j < n && in.at(j).unicode() >= 0x20 && in.at(j).unicode() <= 0x3F)
                ++j;
            while (j < n && in.at(j).unicode() >= 0x20 && in.at(j).unicode() <= 0x2F)
                ++j;
            if (j < n && in.at(j).unicode() >= 0x40 && in.at(j).unicode() <= 0x7E)
                ++j;
        } else if (kind == 2) {
            while (j < n) {
                const ushort c = in.at(j).unicode();
                if (c == 0x07 || c == 0x9C) {
                    ++j;
                    break;
                }
                if (c == ESC && j + 1 < n && in.at(j + 1) == QLatin1Char('\\')) {
                    j += 2;
                    break;
                }
                ++j;
            }
        } else {
            // In ESC(B the "(" is passed here and "B" is the final byte.
            while (j < n && in.at(j).unicode() >= 0x20 && in.at(j).unicode() <= 0x2F)
                ++j;
            if (j < n && in.at(j).unicode() >= 0x30 && in.at(j).unicode() <= 0x7E)
                ++j;
        }
        i = j;
    }
    return out;
}

QString withoutControls(const QString& in)
{
    QString out;
    out.reserve(in.size());
    for (const QChar c : in) {
        const ushort u = c.unicode();
        if (u == '\t' || u == 0x2028 || u == 0x2029)
            out.append(QLatin1Char(' '));
        else if (u >= 0x20 && u != 0x7F && !isC1(u))
            out.append(c);
    }
    return out;
}

// The # or > after the bracket is required, so "[NEW] Device" is not taken for a prompt.
const QRegularExpression& promptPattern()
{
    // "[bluetooth]# ", "[Printer name]# ", "[agent] " answers keep their text.
    static const QRegularExpression re(QStringLiteral("^\\s*\\[[^\\]]*\\][#>]\\s*"));
    return re;
}

// The checks on both sides refuse a piece of a longer run: seven pairs joined by colons give no
// address at all.
const QRegularExpression& addressPattern()
{
    static const QRegularExpression re(
        QStringLiteral("(?<![0-9A-Fa-f:])[0-9A-Fa-f]{2}(?::[0-9A-Fa-f]{2}){5}(?![0-9A-Fa-f:])"));
    return re;
}

} // namespace

QString plainLine(const QByteArray& raw, bool* hadEscapes)
{
    bool removed = false;
    // Escapes go first: with ESC already removed as a control character, "[0;94m" would stay
    // behind as text.
    QString line = withoutControls(withoutEscapes(QString::fromLocal8Bit(raw.constData(), raw.size()), &removed));
    for (;;) {
        const QRegularExpressionMatch m = promptPattern().match(line);
        if (!m.hasMatch() || m.capturedLength() == 0)
            break;
        line.remove(0, m.capturedLength());
    }
    if (hadEscapes)
        *hadEscapes = removed;
    return line.trimmed();
}

ScanRecord parseScanLine(const QString& plain)
{
    static const QRegularExpression newDevice(QStringLiteral("^\\[NEW\\]\\s+Device\\s+([0-9A-Fa-f:]{17})\\s+(.+)$"));
    static const QRegularExpression rssi(
        QStringLiteral("^\\[CHG\\]\\s+Device\\s+([0-9A-Fa-f:]{17})\\s+RSSI:\\s+(-?\\d+)"));
    static const QRegularExpression known(QStringLiteral("^Device\\s+([0-9A-Fa-f:]{17})\\s+(.+)$"));

    ScanRecord r;
    QRegularExpressionMatch m;
    if ((m = newDevice.match(plain)).hasMatch()) {
        r.kind = ScanRecord::NewDevice;
        r.name = m.captured(2).trimmed();
    } else if ((m = rssi.match(plain)).hasMatch()) {
        bool ok = false;
        r.rssi = m.captured(2).toInt(&ok);
        if (!ok)
            return ScanRecord();
        r.kind = ScanRecord::SignalStrength;
    } else if ((m = known.match(plain)).hasMatch()) {
        r.kind = ScanRecord::KnownDevice;
        r.name = m.captured(2).trimmed();
    } else {
        return ScanRecord();
    }
    r.mac = m.captured(1).toUpper();
    // The patterns accept any 17 hex digits and colons, so the form of the address is checked
    // here.
    if (!isValidMac(r.mac))
        return ScanRecord();
    return r;
}

// An empty address equals no address found in a line, so a judge made without one never reports a
// pairing.
PairingJudge::PairingJudge(const QString& mac)
    : m_mac(mac.toUpper())
{
}

void PairingJudge::feed(const QString& plain)
{
    // "Agent is already registered" answers "agent on", not the pairing.
    if (plain.contains(QLatin1String("agent"), Qt::CaseInsensitive))
        return;
    bool aboutOther = false;
    bool aboutThis = false;
    QRegularExpressionMatchIterator it = addressPattern().globalMatch(plain);
    while (it.hasNext()) {
        if (it.next().captured(0).toUpper() == m_mac)
            aboutThis = true;
        else
            aboutOther = true;
    }
    // A line naming another device is ignored even if it names this one too.
    if (aboutOther)
        return;
    if (aboutThis && plain.startsWith(QLatin1String("Attempting to pair with"), Qt::CaseInsensitive))
        m_pairing = true;
    // "Pairing successful" names no address, so it counts only after the attempt line for this
    // address; "Paired: yes" in a line with the address counts at once.
    if (!aboutThis && !m_pairing)
        return;
    // The marks match anywhere in the line and in any case, so "AlreadyExists" counts as paired.
    // Later lines never take the flag back.
    for (const char* mark : {"Pairing successful", "Paired: yes", "Already"}) {
        if (plain.contains(QLatin1String(mark), Qt::CaseInsensitive))
            m_paired = true;
    }
}

} // namespace BtctlText
