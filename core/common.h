#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

// Network helpers shared by several subsystems: MAC address and HTTP posts that
// wait for their reply with a time-out while the screen keeps repainting.
class common : public QObject
{
    Q_OBJECT
public:
    explicit common(QObject* parent = nullptr);

    QString GetETNetMACAddress();
    // Both return the reply text of a reply below status 400, else "" (error,
    // time-out, a reply over 1 MB before or after decoding). httpStatus, when
    // given, receives the status of a whole reply (0 when there was none).
    QString httpPostRequest(QString url, QByteArray body, int seconds, int* httpStatus = nullptr);
    QString httpPostRequestWithFile(QString url, int seconds, QMap<QString, QString>& fields,
                                    QString fileField, QString filePath, int* httpStatus = nullptr);

    static bool saveCHK2File(const QString& text);
    static bool saveLOG2File(const QString& text);

    // Hardware address of a "up and not loopback" interface as chosen by
    // GetETNetMACAddress; empty or all-zero addresses never qualify.
    static bool usableHardwareAddress(const QString& address);
};
