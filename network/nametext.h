#pragma once

#include <QByteArray>
#include <QString>

// Text functions for network names and URL texts. Pure: no state.
namespace NameText {

// Value of a hexadecimal digit (either case); -1 for any other character.
int hex2dec(char c);
// Upper-case hexadecimal digit of 0..15; char(-1) for any other number.
char dec2hex(short n);

// %NN escapes decoded (an incomplete or invalid one is copied as it stands);
// the text ends at a decoded zero byte. Read as UTF-8; "" for null.
QString urldecode(const char* bytes);

// A name's bytes as the Wi-Fi client prints them with C-style escapes
// (\\ \" \e \n \r \t \xNN), decoded; anything else is kept as it stands.
QByteArray ssidBytes(const QString& text);
// ssidBytes read as UTF-8.
QString ssidDecode(const QString& text);

} // namespace NameText
