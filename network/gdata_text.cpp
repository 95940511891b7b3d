// The hub's text helpers: forwarders to NameText.
#include "core/gdata.h"

#include "network/nametext.h"

int GData::hex2dec(char c)
{
    return NameText::hex2dec(c);
}

char GData::dec2hex(short n)
{
    return NameText::dec2hex(n);
}

QString GData::urldecode(const char* bytes)
{
    return NameText::urldecode(bytes);
}

QString GData::SSIDDecode(const QString& text)
{
    return NameText::ssidDecode(text);
}

QByteArray GData::SSIDBytes(const QString& text)
{
    return NameText::ssidBytes(text);
}
