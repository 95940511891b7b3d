#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Readers of the texts that wpa_cli prints, and the checks on what is handed
// to it. Pure functions: no process is started here.
namespace WifiText {

// One network in range, as read from a scan-result line.
struct ScanEntry
{
    QString level;   // as printed (dBm)
    QString flags;
    QString ssid;    // as shown (shownName)
    QByteArray raw;  // the name's own bytes
};

// The values of a status text that decide about the association.
struct Status
{
    QString bssid;
    QString state;
    QString ssid;    // as shown (shownName)
    QByteArray raw;  // the name's own bytes
};

// One configured network of the network list.
struct SavedNetwork
{
    int id = 0;
    QString ssid;    // as shown (shownName)
    QByteArray raw;  // the name's own bytes
};

// A name as printed by wpa_cli (\xNN escapes) as the operator sees it. A name
// of zero bytes only (a hidden network) decodes to "".
QString decodeName(const QString& printed);

// The bytes of a name as printed by wpa_cli, exactly: nothing trimmed, zero
// bytes and bytes that are not UTF-8 kept.
QByteArray nameBytes(const QString& printed);

// A name's bytes as the operator sees them: UTF-8 text, with every byte that
// is not UTF-8 or belongs to a control or format character, and blanks at
// either end, shown as \xNN (a backslash before "\" or "x" doubled). Names
// of different bytes never show the same; a zero byte does not end it.
QString shownName(const QByteArray& raw);
// The bytes of a shown name: the inverse of shownName. Other text is taken
// as UTF-8, its \xNN and \\ read as shownName writes them.
QByteArray shownNameBytes(const QString& shown);

// Scan results: header skipped, exactly 5 fields, empty and hidden names
// skipped, the first line of a name's bytes wins; ordered by level,
// strongest first. Linear in the number of lines (apart from the sort).
QList<ScanEntry> parseScanResults(const QString& text);

// Status: keys matched at the start of each trimmed line; later lines win.
Status parseStatus(const QString& text);

// Network list: header skipped, lines with at least 3 fields.
QList<SavedNetwork> parseNetworkList(const QString& text);

// Id of the configured network with that shown name; the last match
// counts. -1 when the list has fewer than 2 lines or no line matches.
int findNetworkId(const QString& listText, const QString& ssid);
// The same for a name given by its bytes.
int findNetworkIdByBytes(const QString& listText, const QByteArray& raw);

// Signal poll: the number after "RSSI=" of the first line, else 0.
int parseRssi(const QString& text);

// State of the last "wpa_state=" line of a status text ("" when none).
QString lastState(const QString& text);

// A reply of wpa_cli is a success when it reads "OK" with every "\n" removed.
bool isOk(const QString& reply);

// A WPA passphrase: 8 to 63 printable ASCII characters.
bool passphraseAcceptable(const QString& psk);

// The value given for "set_network <id> ssid": the name in double quotes, or
// its UTF-8 bytes in hex when it holds a control character or a quote, so no
// name can end the value early or start a new line in the saved configuration.
QString ssidValue(const QString& ssid);
// The same for a name's own bytes: quoted only when they are printable UTF-8
// that reads back to exactly these bytes, else hex.
QString ssidValueOfBytes(const QByteArray& raw);

} // namespace WifiText
