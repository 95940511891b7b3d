#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

// Settings supplied with the device: service hosts, accounts, passwords and
// keys. They live in CAMCFG/device.ini below the application directory
// (owner-only), apart from the operator's settings line. A missing value is
// returned empty and the feature that needs it fails with its normal message.
// Values are never logged.
namespace DeviceSettings {

QString filePath();

// "group/key", e.g. "mail/host"; def when the key is missing.
QString value(const QString& key, const QString& def = QString());
int intValue(const QString& key, int def);

// Base URL of the analysis service for a region code (any code outside 1..3 is the US one).
QString analysisBase(int region);
QString timeHost();
int timePort();            // 123
QString mailHost();
QString mailAccount();
QString mailPassword();
int mailSslPort();         // 465
int mailStartTlsPort();    // 587
QString cloudPrintBase();
QString cloudPrintMemberCode();
QString cloudPrintKey();
QString updateHost();
QString serviceAccessCodeHash();
QString caBundlePath();

// Writes one value (creates the file owner-only, 0600). For set-up and tests.
bool setValue(const QString& key, const QString& value);

// TLS set-up used by every client: system CAs plus the configured bundle,
// peer always verified.
QSslConfiguration sslConfiguration();
QList<QSslCertificate> trustedCertificates();

} // namespace DeviceSettings
