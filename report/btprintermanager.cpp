#include "report/btprintermanager.h"

#include "core/devicepath.h"
#include "core/gdata.h"

#include <QDebug>
#include <QMetaType>

namespace {

const int kStartWaitMs = 2000;
const int kScanEndWaitMs = 1500;
const int kPairKillMs = 5000;
const int kRfcommKillMs = 1000;

const QRegularExpression& colourCodes()
{
    static const QRegularExpression re(QStringLiteral("\\x1B\\[[0-9;]*[A-Za-z]"));
    return re;
}

QProcess* newProcess(QObject* parent)
{
    auto* p = new QProcess(parent);
    p->setProcessChannelMode(QProcess::MergedChannels);
    return p;
}

// Ends a process of an abandoned bind without reporting it.
void dropProcess(QProcess* p, QObject* receiver)
{
    if (!p)
        return;
    QObject::disconnect(p, nullptr, receiver, nullptr);
    if (p->state() == QProcess::NotRunning) {
        p->deleteLater();
        return;
    }
    QObject::connect(p, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), p, &QObject::deleteLater);
    p->kill();
}

} // namespace

BtPrinterManager::BtPrinterManager(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<BtDevice>("BtDevice");
    qRegisterMetaType<QList<BtDevice>>("QList<BtDevice>");

    m_scanProc.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_scanProc, &QProcess::readyReadStandardOutput, this, &BtPrinterManager::onScanProcReadyRead);
    m_scanTimer.setSingleShot(true);
    // A coarse timer may end a 4 s scan up to 200 ms early.
    m_scanTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_scanTimer, &QTimer::timeout, this, &BtPrinterManager::onScanTimeout);
    m_killTimer.setSingleShot(true);
    connect(&m_killTimer, &QTimer::timeout, this, &BtPrinterManager::onKillOneShot);
}

BtPrinterManager::~BtPrinterManager()
{
    m_scanProc.disconnect(this);
    if (m_scanProc.state() != QProcess::NotRunning) {
        m_scanProc.kill();
        m_scanProc.waitForFinished(1000);
    }
    for (QProcess* p : {m_pairProc.data(), m_releaseProc.data(), m_bindProc.data()}) {
        if (p)
            p->disconnect(this);
    }
}

bool BtPrinterManager::isValidMac(const QString& mac)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    return re.match(mac).hasMatch();
}

void BtPrinterManager::startScan(int durationMs)
{
    if (m_scanning)
        finishScan();
    m_devices.clear();
    m_scanning = true;
    m_scanProc.start(DevicePath::program(QStringLiteral("bluetoothctl")), QStringList(), QIODevice::ReadWrite);
    if (!m_scanProc.waitForStarted(kStartWaitMs)) {
        m_scanning = false;
        emit errorOccurred(QStringLiteral("bluetoothctl 启动失败（扫描）"));
        emit scanResultReady(QList<BtDevice>());
        return;
    }
    m_scanProc.write("scan on\n");
    m_scanTimer.start(durationMs < 1 ? 4000 : durationMs);
}

void BtPrinterManager::onScanProcReadyRead()
{
    while (m_scanProc.canReadLine())
        readScanLine(m_scanProc.readLine(), &m_devices);
}

bool BtPrinterManager::readScanLine(const QByteArray& bytes, QMap<QString, BtDevice>* devices)
{
    static const QRegularExpression newDevice(
        QStringLiteral("\\[NEW\\]\\s+Device\\s+([0-9A-Fa-f:]{17})\\s+(.+)$"));
    static const QRegularExpression rssi(
        QStringLiteral("\\[CHG\\]\\s+Device\\s+([0-9A-Fa-f:]{17})\\s+RSSI:\\s+(-?\\d+)"));
    static const QRegularExpression knownDevice(QStringLiteral("^Device\\s+([0-9A-Fa-f:]{17})\\s+(.+)$"));

    const QString raw = QString::fromLocal8Bit(bytes).trimmed();
    QString line = raw;
    line.remove(colourCodes());
    if (line != raw)
        qDebug() << "[SCAN] deansi:" << line;

    bool matched = false;
    QRegularExpressionMatch m = newDevice.match(line);
    if (m.hasMatch()) {
        BtDevice& d = (*devices)[m.captured(1)];
        d.mac = m.captured(1);
        d.name = m.captured(2);
        matched = true;
    }
    m = rssi.match(line);
    if (m.hasMatch()) {
        BtDevice& d = (*devices)[m.captured(1)];
        d.mac = m.captured(1);
        d.rssi = m.captured(2).toInt();
        matched = true;
    }
    m = knownDevice.match(line);
    if (m.hasMatch()) {
        BtDevice& d = (*devices)[m.captured(1)];
        d.mac = m.captured(1);
        if (d.name.isEmpty())
            d.name = m.captured(2);
        matched = true;
    }
    if (!matched)
        qDebug("[SCAN] no-regex-match.");
    return matched;
}

void BtPrinterManager::onScanTimeout()
{
    finishScan();
}

void BtPrinterManager::finishScan()
{
    if (!m_scanning)
        return;
    m_scanTimer.stop();
    if (m_scanProc.state() != QProcess::NotRunning) {
        m_scanProc.write("scan off\n");
        m_scanProc.write("exit\n");
        if (!m_scanProc.waitForFinished(kScanEndWaitMs)) {
            // A hung bluetoothctl would keep the next scan from starting.
            qWarning("bluetoothctl did not end; killed");
            m_scanProc.kill();
            m_scanProc.waitForFinished(1000);
        }
    }
    m_scanning = false;
    emit scanResultReady(m_devices.values());
}

void BtPrinterManager::bindDevice(QString mac, int channel)
{
    abandonBind();
    m_bindAddress = mac.trimmed();
    m_paired = false;
    m_bindChannel = channel < 1 ? 1 : channel;
    m_pairOutput.clear();
    if (!isValidMac(m_bindAddress)) {
        emit bindFinished(false, m_bindAddress, m_bindChannel, QStringLiteral("无效的 MAC 地址"));
        return;
    }

    m_pairProc = newProcess(this);
    connect(m_pairProc, &QProcess::readyReadStandardOutput, this, &BtPrinterManager::onPairProcReadyRead);
    connect(m_pairProc, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &BtPrinterManager::onPairProcFinished);
    m_pairProc->start(DevicePath::program(QStringLiteral("bluetoothctl")), QStringList(), QIODevice::ReadWrite);
    if (!m_pairProc->waitForStarted(kStartWaitMs)) {
        QProcess* p = m_pairProc;
        m_pairProc = nullptr;
        p->deleteLater();
        emit bindFinished(false, m_bindAddress, m_bindChannel, QStringLiteral("bluetoothctl 启动失败（配对）"));
        return;
    }
    const QString& a = m_bindAddress;
    m_pairProc->write(QStringLiteral("agent on\ndefault-agent\npair %1\ntrust %1\nexit\n").arg(a).toUtf8());
    watch(m_pairProc, kPairKillMs);
}

void BtPrinterManager::abandonBind()
{
    if (!m_pairProc && !m_releaseProc && !m_bindProc)
        return;
    unwatch(m_watched);
    dropProcess(m_pairProc, this);
    dropProcess(m_releaseProc, this);
    dropProcess(m_bindProc, this);
    m_pairProc = nullptr;
    m_releaseProc = nullptr;
    m_bindProc = nullptr;
    emit bindFinished(false, m_bindAddress, m_bindChannel, QStringLiteral("绑定已取消"));
}

void BtPrinterManager::failBind(const QString& err)
{
    emit bindFinished(false, m_bindAddress, m_bindChannel, err);
}

void BtPrinterManager::onPairProcReadyRead()
{
    if (!m_pairProc)
        return;
    m_pairOutput += m_pairProc->readAll();
    if (pairingSucceeded(m_pairOutput))
        m_paired = true;
}

bool BtPrinterManager::pairingSucceeded(const QByteArray& output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // "Agent is already registered" answers "agent on", not the pairing.
        if (line.contains(QLatin1String("agent"), Qt::CaseInsensitive))
            continue;
        for (const char* mark : {"Pairing successful", "Paired: yes", "Already"}) {
            if (line.contains(QLatin1String(mark), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

void BtPrinterManager::onPairProcFinished(int, QProcess::ExitStatus)
{
    unwatch(m_pairProc);
    if (!m_pairProc)
        return;
    onPairProcReadyRead();
    QProcess* p = m_pairProc;
    m_pairProc = nullptr;
    p->deleteLater();
    if (!m_paired) {
        failBind(QStringLiteral("配对失败或超时"));
        return;
    }
    m_releaseProc = startOneShot(QStringLiteral("rfcomm"), {QStringLiteral("release"), QStringLiteral("0")},
                                 QByteArray(), kRfcommKillMs);
    if (!m_releaseProc) {
        failBind(QStringLiteral("无法执行 rfcomm（release）"));
        return;
    }
    connect(m_releaseProc, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &BtPrinterManager::onReleaseFinished);
}

void BtPrinterManager::onReleaseFinished(int, QProcess::ExitStatus)
{
    unwatch(m_releaseProc);
    if (!m_releaseProc)
        return;
    m_releaseProc->deleteLater();
    m_releaseProc = nullptr;
    m_bindProc = startOneShot(QStringLiteral("rfcomm"),
                              {QStringLiteral("bind"), QStringLiteral("0"), m_bindAddress,
                               QString::number(m_bindChannel)},
                              QByteArray(), kRfcommKillMs);
    if (!m_bindProc) {
        failBind(QStringLiteral("无法执行 rfcomm（bind）"));
        return;
    }
    connect(m_bindProc, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &BtPrinterManager::onBindFinished);
}

void BtPrinterManager::onBindFinished(int exitCode, QProcess::ExitStatus status)
{
    unwatch(m_bindProc);
    if (!m_bindProc)
        return;
    m_bindProc->deleteLater();
    m_bindProc = nullptr;
    // A killed rfcomm has no exit code of its own.
    if (status != QProcess::NormalExit || exitCode != 0) {
        failBind(QStringLiteral("绑定失败或超时"));
        return;
    }
    qDebug("Bind OK, Print blank");
    if (g_pData) {
        QString blank = QStringLiteral(" ");
        g_pData->bluetoothPrintString(blank);
    }
    emit bindFinished(true, m_bindAddress, m_bindChannel, QString());
}

QProcess* BtPrinterManager::startOneShot(const QString& program, const QStringList& arguments,
                                         const QByteArray& input, int killMs)
{
    QProcess* p = newProcess(this);
    p->start(DevicePath::program(program), arguments);
    if (!p->waitForStarted(kStartWaitMs)) {
        emit errorOccurred(program + QStringLiteral(" 启动失败"));
        p->deleteLater();
        return nullptr;
    }
    if (!input.isEmpty())
        p->write(input);
    p->closeWriteChannel();
    watch(p, killMs);
    return p;
}

void BtPrinterManager::watch(QProcess* process, int killMs)
{
    m_killTimer.stop();
    m_watched = process;
    m_killTimer.start(killMs);
}

void BtPrinterManager::unwatch(QProcess* process)
{
    if (process && m_watched == process) {
        m_killTimer.stop();
        m_watched = nullptr;
    }
}

void BtPrinterManager::onKillOneShot()
{
    if (m_watched && m_watched->state() != QProcess::NotRunning)
        m_watched->kill();
    m_watched = nullptr;
}
