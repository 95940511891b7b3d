#pragma once

#include <QByteArray>
#include <QString>

// The service access code of the Wi-Fi page. Only a salted hash of it is
// supplied with the device ([service] access_code_hash of device.ini):
//
//   pbkdf2-sha256$<iterations>$<salt, hex>$<derived key, hex>
//
// the key being PBKDF2-HMAC-SHA256 of the code's UTF-8 bytes with that salt
// and iteration count. The README gives the command that makes one.
namespace ServiceAccessCode {

struct Hash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// False for an empty or malformed text (the access branch is then off).
bool parse(const QString& text, Hash* out);

// True when a hash is provisioned and typed derives to its key; the keys are
// compared in constant time.
bool matches(const QString& typed, const QString& hashText);

// Makes a hash text (set-up and tests).
QString make(const QString& code, const QByteArray& salt, int iterations);

} // namespace ServiceAccessCode
