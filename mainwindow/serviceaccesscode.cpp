/*
 * Checks a typed code against a stored salted hash and makes such hash texts. matches() parses the
 * stored text first, so only values within the bounds below reach the slow derivation from there.
 */
#include "mainwindow/serviceaccesscode.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QStringList>

namespace {

const char kScheme[] = "pbkdf2-sha256";
// Bounds of a usable hash: enough salt and key, and an iteration count the
// device can derive within a tap.
constexpr int kMinSalt = 8;
constexpr int kMinKey = 16;
constexpr int kMaxKey = 64;
constexpr int kMaxIterations = 5000000;

QByteArray derive(const QString& code, const QByteArray& salt, int iterations, int length)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, code.toUtf8(), salt, iterations,
                                              quint64(length));
}

// The loop has no early exit: differences are collected with OR, so the time does not show where
// the first one lies.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

// Needed because fromHex skips characters that are not hex digits, and a typo would quietly give
// different bytes.
bool isHex(const QString& text)
{
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}

} // namespace

namespace ServiceAccessCode {

bool parse(const QString& text, Hash* out)
{
    // An empty text splits into one part and fails the count.
    const QStringList parts = text.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != QLatin1String(kScheme))
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    if (!isHex(parts.at(2)) || !isHex(parts.at(3)))
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray key = QByteArray::fromHex(parts.at(3).toLatin1());
    // Sizes are in decoded bytes: a salt needs at least 16 hex digits, a key 32 to 128.
    if (salt.size() < kMinSalt || key.size() < kMinKey || key.size() > kMaxKey)
        return false;
    // Written only after all checks, so a failed parse leaves *out as it was; null just checks the
    // text.
    if (out) {
        out->iterations = iterations;
        out->salt = salt;
        out->key = key;
    }
    return true;
}

bool matches(const QString& typed, const QString& hashText)
{
    Hash hash;
    if (!parse(hashText, &hash))
        return false;
    // Deriving as many bytes as the stored key has lets keys of different lengths work.
    return sameBytes(derive(typed, hash.salt, hash.iterations, hash.key.size()), hash.key);
}

// The bounds are not applied here: a salt under 8 bytes or more than 5000000 iterations gives a
// text that parse() refuses.
QString make(const QString& code, const QByteArray& salt, int iterations)
{
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(code, salt, iterations, 32).toHex()));
}

} // namespace ServiceAccessCode
