/*
 * Reads and writes the device's ini file and builds the TLS configuration from it. The named
 * getters go through value or intValue, which open the file anew at each call, so a changed
 * setting is seen without a restart. The certificate bundle is itself such a setting, and
 * sslConfiguration picks it up through trustedCertificates.
 */
#include "core/devicesettings.h"

#include "core/devicepath.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace DeviceSettings {

QString filePath()
{
    return DevicePath::appDir() + QStringLiteral("/CAMCFG/device.ini");
}

QString value(const QString& key, const QString& def)
{
    if (!QFile::exists(filePath()))
        return def;
    QSettings s(filePath(), QSettings::IniFormat);
    const QVariant v = s.value(key);
    if (!v.isValid())
        return def;
    // A value with a comma is read back by QSettings as a list.
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// A missing key gives an empty text, which does not parse, so it ends in def just as "465x" does;
// " 465 " is trimmed and gives 465.
int intValue(const QString& key, int def)
{
    bool ok = false;
    const int n = value(key).trimmed().toInt(&ok);
    return ok ? n : def;
}

QString analysisBase(int region)
{
    switch (region) {
    case 1: return value(QStringLiteral("analysis/india"));
    case 2: return value(QStringLiteral("analysis/china"));
    case 3: return value(QStringLiteral("analysis/philippines"));
    default: return value(QStringLiteral("analysis/us"));
    }
}

QString timeHost() { return value(QStringLiteral("time/host")); }
int timePort() { return intValue(QStringLiteral("time/port"), 123); }
QString mailHost() { return value(QStringLiteral("mail/host")); }
QString mailAccount() { return value(QStringLiteral("mail/account")); }
QString mailPassword() { return value(QStringLiteral("mail/password")); }
int mailSslPort() { return intValue(QStringLiteral("mail/ssl_port"), 465); }
int mailStartTlsPort() { return intValue(QStringLiteral("mail/starttls_port"), 587); }
QString cloudPrintBase() { return value(QStringLiteral("cloudprint/base")); }
QString cloudPrintMemberCode() { return value(QStringLiteral("cloudprint/member_code")); }
QString cloudPrintKey() { return value(QStringLiteral("cloudprint/key")); }
QString updateHost() { return value(QStringLiteral("update/host")); }
QString serviceAccessCodeHash() { return value(QStringLiteral("service/access_code_hash")); }
QString caBundlePath() { return value(QStringLiteral("tls/ca_bundle")); }

// The file is created and narrowed to its owner before the value is stored, so that a password is
// never written to a file others may read.
bool setValue(const QString& key, const QString& v)
{
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFile::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.close();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSettings s(path, QSettings::IniFormat);
    s.setValue(key, v);
    // Forces the write now; without it the status below could not report a failure to store the
    // value.
    s.sync();
    const bool ok = s.status() == QSettings::NoError;
    // Set again in case the write has put a new file in place of the old one.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ok;
}

QList<QSslCertificate> trustedCertificates()
{
    // The system store is read once; the configured bundle at every call.
    static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    // The copy takes the bundle's certificates, so the static list stays as the system supplied
    // it.
    QList<QSslCertificate> certs = system;
    const QString bundle = caBundlePath();
    if (!bundle.isEmpty()) {
        // An absolute name is a device path; a bare one lies beside device.ini.
        const QString p = bundle.startsWith(QLatin1Char('/'))
            ? DevicePath::path(bundle)
            : DevicePath::appDir() + QStringLiteral("/CAMCFG/") + bundle;
        certs += QSslCertificate::fromPath(p, QSsl::Pem);
    }
    return certs;
}

QSslConfiguration sslConfiguration()
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    // This replaces the authorities in a local copy; Qt's default configuration for other
    // connections is not changed.
    c.setCaCertificates(trustedCertificates());
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return c;
}

} // namespace DeviceSettings
