#include "core/common.h"

#include "core/devicesettings.h"
#include "core/gdata.h"

#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTime>
#include <QTimer>

namespace {

QString now()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

QNetworkRequest makeRequest(const QString& url)
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setSslConfiguration(DeviceSettings::sslConfiguration());
    return request;
}

// Waits for reply or time-out in a local event loop; returns the reply text or
// "" (error, empty body or time-out). Reply and manager are released.
QString waitForReply(QNetworkAccessManager* manager, QNetworkReply* reply, int seconds, const QString& name)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(seconds * 1000);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start();
    if (!reply->isFinished())
        loop.exec();
    common::saveCHK2File(name + QStringLiteral(" ++ 1"));

    QString result;
    if (!reply->isFinished() && !timer.isActive()) {
        QObject::disconnect(reply, nullptr, &loop, nullptr);
        reply->abort();
        common::saveCHK2File(QStringLiteral("[R] F"));
    } else {
        timer.stop();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const int error = int(reply->error());
        common::saveCHK2File(QStringLiteral("[R] C [%1] R [%2]").arg(status).arg(error));
        if (reply->error() == QNetworkReply::NoError) {
            result = QString::fromUtf8(reply->readAll());
            common::saveCHK2File(QStringLiteral("[R] P [%1]").arg(result));
            reply->deleteLater();
            manager->deleteLater();
            return result;
        }
    }
    reply->deleteLater();
    manager->deleteLater();
    common::saveCHK2File(name + QStringLiteral(" --"));
    return QString();
}

} // namespace

common::common(QObject* parent)
    : QObject(parent)
{
}

bool common::saveCHK2File(const QString& text)
{
    qDebug("[CHK] %s %s", qUtf8Printable(now()), qUtf8Printable(text));
    return true;
}

bool common::saveLOG2File(const QString& text)
{
    qDebug("[LOG] %s %s", qUtf8Printable(now()), qUtf8Printable(text));
    return true;
}

bool common::usableHardwareAddress(const QString& address)
{
    bool nonZero = false;
    for (const QChar c : address) {
        if (c != QLatin1Char('0') && c != QLatin1Char(':'))
            nonZero = true;
    }
    return nonZero;
}

QString common::GetETNetMACAddress()
{
    static QString strMacAddr;
    if (!strMacAddr.isEmpty())
        return strMacAddr;
    saveLOG2File(QStringLiteral("GetETNetMACAddress ++"));
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (int i = 0; i < all.size(); ++i) {
        const QNetworkInterface& nif = all.at(i);
        const auto flags = nif.flags();
        const QString hw = nif.hardwareAddress().toUpper();
        const bool up = flags & QNetworkInterface::IsUp;
        const bool running = flags & QNetworkInterface::IsRunning;
        const bool loopback = flags & QNetworkInterface::IsLoopBack;
        saveLOG2File(QStringLiteral("GetETNetMACAddress ==1== [%1] [%2] [%3] [%4] [%5] [%6]")
                         .arg(nif.name()).arg(i).arg(hw).arg(int(up)).arg(int(running)).arg(int(loopback)));
        if (up && !loopback && usableHardwareAddress(hw)) {
            strMacAddr = hw;
            break;
        }
    }
    saveLOG2File(QStringLiteral("GetETNetMACAddress -- [%1]").arg(strMacAddr));
    return strMacAddr;
}

QString common::httpPostRequest(QString url, QByteArray body, int seconds)
{
    saveCHK2File(QStringLiteral("httpPostRequest ++ [S] [%1] [%2] ==1==").arg(url).arg(body.size()));
    auto* manager = new QNetworkAccessManager(this);
    QNetworkRequest request = makeRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    QNetworkReply* reply = manager->post(request, body);
    return waitForReply(manager, reply, seconds, QStringLiteral("httpPostRequest"));
}

QString common::httpPostRequestWithFile(QString url, int seconds, QMap<QString, QString>& fields,
                                        QString fileField, QString filePath)
{
    saveCHK2File(QStringLiteral("httpPostRequestWithFile ++ [S] ==1== [%1] [%2]").arg(url).arg(seconds));
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(it.key()));
        part.setBody(it.value().toUtf8());
        multiPart->append(part);
        saveCHK2File(QStringLiteral("httpPostRequestWithFile ++ [S] ==2== [%1] [%2]").arg(it.key(), it.value()));
    }
    saveCHK2File(QStringLiteral("httpPostRequestWithFile ++ [S] ==3== [%1] [%2]").arg(fileField, filePath));
    auto* file = new QFile(filePath, multiPart);
    const bool opened = file->open(QIODevice::ReadOnly);
    saveCHK2File(QStringLiteral("httpPostRequestWithFile ++ [S] ==4== [%1]").arg(file->size()));
    if (!opened) {
        // Nothing worth sending: fail at once instead of posting a broken form.
        delete multiPart;
        saveCHK2File(QStringLiteral("httpPostRequestWithFile --"));
        return QString();
    }
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("video/mpeg"));
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(fileField, filePath));
    filePart.setBodyDevice(file);
    multiPart->append(filePart);

    auto* manager = new QNetworkAccessManager(this);
    QNetworkRequest request = makeRequest(url);
    QNetworkReply* reply = manager->post(request, multiPart);
    multiPart->setParent(reply);  // the form and its file go with the reply
    return waitForReply(manager, reply, seconds, QStringLiteral("httpPostRequestWithFile"));
}
