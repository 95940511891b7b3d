#pragma once

#include "report/btdevice.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>

// Finds Bluetooth printers and binds the chosen one to the rfcomm serial
// device, through bluetoothctl and rfcomm run as child processes.
class BtPrinterManager : public QObject
{
    Q_OBJECT
public:
    explicit BtPrinterManager(QObject* parent = nullptr);
    ~BtPrinterManager() override;

    // "XX:XX:XX:XX:XX:XX" with hexadecimal digits, nothing else.
    static bool isValidMac(const QString& mac);

    // One line of bluetoothctl's scan output: a device it names is added to
    // devices or updated there. False when the line names none.
    static bool readScanLine(const QByteArray& line, QMap<QString, BtDevice>* devices);
    // True when bluetoothctl's output of a pairing says it is paired.
    static bool pairingSucceeded(const QByteArray& output);

public slots:
    void startScan(int durationMs = 4000);
    void bindDevice(QString mac, int channel = 1);

signals:
    void scanResultReady(QList<BtDevice> devices);
    void bindFinished(bool ok, QString mac, int channel, QString err);
    void errorOccurred(QString msg);

private slots:
    void onScanProcReadyRead();
    void onScanTimeout();
    void finishScan();
    void onPairProcReadyRead();
    void onPairProcFinished(int exitCode, QProcess::ExitStatus status);
    void onReleaseFinished(int exitCode, QProcess::ExitStatus status);
    void onBindFinished(int exitCode, QProcess::ExitStatus status);
    void onKillOneShot();

private:
    QProcess* startOneShot(const QString& program, const QStringList& arguments, const QByteArray& input,
                           int killMs);
    void watch(QProcess* process, int killMs);
    void unwatch(QProcess* process);
    void failBind(const QString& err);
    void abandonBind();

    QProcess m_scanProc;
    QTimer m_scanTimer;
    bool m_scanning = false;
    QMap<QString, BtDevice> m_devices;
    QString m_bindAddress;
    int m_bindChannel = 1;
    QPointer<QProcess> m_pairProc;
    QPointer<QProcess> m_releaseProc;
    QPointer<QProcess> m_bindProc;
    bool m_paired = false;
    QByteArray m_pairOutput;
    QTimer m_killTimer;
    QPointer<QProcess> m_watched;
};
