#pragma once

#include <QByteArray>
#include <QString>

// Reading what bluetoothctl prints: bounded lines, terminal escapes removed,
// one device record per line, and the pairing outcome for one address.
// Nothing here runs a process, so any bytes can be fed in.
namespace BtctlText {

// Longest line taken; the rest of a longer line is dropped up to its end.
const int kMaxLineBytes = 4096;

// Splits a byte stream into lines of at most kMaxLineBytes.
class LineSplitter
{
public:
    void append(const QByteArray& bytes);
    // The next complete line, without its line end.
    bool takeLine(QByteArray* line);
    // What is left after the last line end (a last line without one).
    QByteArray takeRest();

private:
    QByteArray m_buffer;
    bool m_dropping = false;
};

// "XX:XX:XX:XX:XX:XX" with hexadecimal digits, nothing else.
bool isValidMac(const QString& mac);

// The line as text: decoded (UTF-8 on the device; NUL and invalid bytes do
// not end it), every terminal escape sequence and control character removed
// (a tab becomes a blank), the tool's prompts in front removed, trimmed.
// *hadEscapes tells whether an escape sequence was removed.
QString plainLine(const QByteArray& raw, bool* hadEscapes = nullptr);

struct ScanRecord
{
    enum Kind { None, NewDevice, SignalStrength, KnownDevice };
    Kind kind = None;
    QString mac;   // upper case
    QString name;  // NewDevice and KnownDevice
    int rssi = 0;  // SignalStrength
};

// The one record a plain scan line holds, if any; only valid addresses.
ScanRecord parseScanLine(const QString& plain);

// Follows the output of one pairing dialogue for one address: only lines
// about that address, or the tool's answer to "pair" for it (lines naming no
// address after "Attempting to pair with" it), can tell that it is paired.
class PairingJudge
{
public:
    explicit PairingJudge(const QString& mac = QString());
    void feed(const QString& plain);
    bool paired() const { return m_paired; }

private:
    QString m_mac;
    bool m_pairing = false;
    bool m_paired = false;
};

} // namespace BtctlText
