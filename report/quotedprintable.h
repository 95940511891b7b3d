#pragma once

#include <QByteArray>
#include <QString>

// Quoted-printable body encoding: printable ASCII but "=" passes, every other
// byte (line ends included) becomes "=XX".
class QuotedPrintable
{
public:
    static QString encode(const QByteArray& input);
    // Undoes encode; soft line breaks ("=" at a line end) are dropped.
    static QByteArray decode(const QString& input);

private:
    QuotedPrintable() = delete;
};
