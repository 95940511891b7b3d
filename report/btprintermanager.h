#pragma once

#include "report/btctltext.h"
#include "report/btdevice.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

// Finds Bluetooth printers and binds the chosen one to the rfcomm serial
// device, through bluetoothctl and rfcomm run as child processes.
class BtPrinterManager : public QObject
{
    Q_OBJECT
public:
    // How long the manager waits for its tools; tests make them short.
    struct Timing {
        int startWaitMs = 2000;     // a process to start
        int scanEndWaitMs = 1500;   // bluetoothctl to end after "exit"
        int pairKillMs = 5000;      // the pairing dialogue
        int rfcommKillMs = 1000;    // each rfcomm call
        int defaultScanMs = 4000;   // startScan() and durations below 1
    };

    explicit BtPrinterManager(QObject* parent = nullptr);
    ~BtPrinterManager() override;

    void setTiming(const Timing& timing);
    Timing timing() const { return m_timing; }

    // "XX:XX:XX:XX:XX:XX" with hexadecimal digits, nothing else.
    static bool isValidMac(const QString& mac);

public slots:
    void startScan();
    void startScan(int durationMs);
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
    void takeScanLine(const QByteArray& raw);
    void readPairOutput(bool toEnd);

    QProcess m_scanProc;
    QTimer m_scanTimer;
    bool m_scanning = false;
    Timing m_timing;
    QMap<QString, BtDevice> m_devices;
    // Devices a "[NEW]" line of this scan has named: bluetoothctl reports
    // each once, so a later one comes from inside some device's name.
    QSet<QString> m_namedByNewLine;
    bool m_listFull = false;
    BtctlText::LineSplitter m_scanLines;
    QString m_bindAddress;
    int m_bindChannel = 1;
    QPointer<QProcess> m_pairProc;
    QPointer<QProcess> m_releaseProc;
    QPointer<QProcess> m_bindProc;
    bool m_paired = false;
    BtctlText::LineSplitter m_pairLines;
    BtctlText::PairingJudge m_pairing;
    QTimer m_killTimer;
    QPointer<QProcess> m_watched;
};
