/*
 * Scans for Bluetooth devices and binds one to an rfcomm device by driving bluetoothctl and rfcomm
 * as child processes. A scan collects records by address and reports them once at its end. A bind
 * is a chain in which the finished signal of one process starts the next: pair, rfcomm release,
 * rfcomm bind, then a print of one blank. A single timer guards the bind process now running, and
 * a new bind first abandons the one in progress. Starting a process and ending a scan block the
 * calling thread for bounded waits.
 */
#include "report/btprintermanager.h"

#include "core/devicepath.h"
#include "core/gdata.h"

#include <QDebug>
#include <QMetaType>

namespace {

// A scan keeps at most this many devices; a flood of addresses adds no more.
const int kMaxDevices = 256;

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
    // Cut first, so the kill below cannot run the manager's finished slots.
    QObject::disconnect(p, nullptr, receiver, nullptr);
    if (p->state() == QProcess::NotRunning) {
        p->deleteLater();
        return;
    }
    // Deleting a running QProcess would kill it and wait for it on the spot, so it deletes itself
    // once it has ended.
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
    // Without this the wait below could call the read slot in the middle of destruction.
    m_scanProc.disconnect(this);
    if (m_scanProc.state() != QProcess::NotRunning) {
        m_scanProc.kill();
        m_scanProc.waitForFinished(1000);
    }
    // These are children of this object and get deleted after its members are gone; their signals
    // must not reach the slots by then.
    for (QProcess* p : {m_pairProc.data(), m_releaseProc.data(), m_bindProc.data()}) {
        if (p)
            p->disconnect(this);
    }
}

void BtPrinterManager::setTiming(const Timing& timing)
{
    m_timing = timing;
}

bool BtPrinterManager::isValidMac(const QString& mac)
{
    return BtctlText::isValidMac(mac);
}

void BtPrinterManager::startScan()
{
    startScan(m_timing.defaultScanMs);
}

void BtPrinterManager::startScan(int durationMs)
{
    // A running scan is ended first and reports its own result, so this call can block for its
    // closing waits.
    if (m_scanning)
        finishScan();
    m_devices.clear();
    m_namedByNewLine.clear();
    m_listFull = false;
    m_scanLines = BtctlText::LineSplitter();
    m_scanning = true;
    m_scanProc.start(DevicePath::program(QStringLiteral("bluetoothctl")), QStringList(), QIODevice::ReadWrite);
    if (!m_scanProc.waitForStarted(m_timing.startWaitMs)) {
        m_scanning = false;
        emit errorOccurred(QStringLiteral("bluetoothctl 启动失败（扫描）"));
        // An empty result follows the error, so a receiver waiting for the end of the scan gets
        // one.
        emit scanResultReady(QList<BtDevice>());
        return;
    }
    m_scanProc.write("scan on\n");
    m_scanTimer.start(durationMs < 1 ? m_timing.defaultScanMs : durationMs);
}

void BtPrinterManager::onScanProcReadyRead()
{
    m_scanLines.append(m_scanProc.readAll());
    QByteArray raw;
    while (m_scanLines.takeLine(&raw))
        takeScanLine(raw);
}

// One device per line; addresses are compared in upper case.
void BtPrinterManager::takeScanLine(const QByteArray& raw)
{
    bool escapes = false;
    const QString line = BtctlText::plainLine(raw, &escapes);
    if (escapes)
        qDebug() << "[SCAN] deansi:" << line;
    const BtctlText::ScanRecord r = BtctlText::parseScanLine(line);
    if (r.kind == BtctlText::ScanRecord::None) {
        qDebug("[SCAN] no-regex-match.");
        return;
    }
    // A known address is still updated when the list is full: the 256th device is taken, a new
    // 257th is not. The flag keeps the message to one per scan.
    if (!m_devices.contains(r.mac) && m_devices.size() >= kMaxDevices) {
        if (!m_listFull)
            qDebug("[SCAN] device list full");
        m_listFull = true;
        return;
    }
    BtDevice& d = m_devices[r.mac];
    d.mac = r.mac;
    switch (r.kind) {
    case BtctlText::ScanRecord::NewDevice:
        // The first [NEW] name wins: it replaces a name from a plain Device line, and later [NEW]
        // lines cannot change it.
        if (!m_namedByNewLine.contains(r.mac)) {
            d.name = r.name;
            m_namedByNewLine.insert(r.mac);
        }
        break;
    case BtctlText::ScanRecord::SignalStrength:
        d.rssi = r.rssi;
        break;
    case BtctlText::ScanRecord::KnownDevice:
        if (d.name.isEmpty())
            d.name = r.name;
        break;
    case BtctlText::ScanRecord::None:
        break;
    }
}

void BtPrinterManager::onScanTimeout()
{
    finishScan();
}

void BtPrinterManager::finishScan()
{
    if (!m_scanning)
        return;
    // A scan cut short by the next one must not leave its timer behind to end that one.
    m_scanTimer.stop();
    if (m_scanProc.state() != QProcess::NotRunning) {
        m_scanProc.write("scan off\n");
        m_scanProc.write("exit\n");
        if (!m_scanProc.waitForFinished(m_timing.scanEndWaitMs)) {
            // A hung bluetoothctl would keep the next scan from starting.
            qWarning("bluetoothctl did not end; killed");
            m_scanProc.kill();
            m_scanProc.waitForFinished(1000);
        }
    }
    // A last line without its line end still counts.
    onScanProcReadyRead();
    const QByteArray rest = m_scanLines.takeRest();
    if (!rest.isEmpty())
        takeScanLine(rest);
    // Cleared before the signal, so a receiver can start the next scan from its slot.
    m_scanning = false;
    emit scanResultReady(m_devices.values());
}

void BtPrinterManager::bindDevice(QString mac, int channel)
{
    // Goes first because the cancel report still uses the old address and channel.
    abandonBind();
    m_bindAddress = mac.trimmed();
    m_paired = false;
    m_bindChannel = channel < 1 ? 1 : channel;
    m_pairLines = BtctlText::LineSplitter();
    m_pairing = BtctlText::PairingJudge(m_bindAddress);
    // Past this check the address holds only hex digits and colons, so it fits into the command
    // lines below as one word.
    if (!isValidMac(m_bindAddress)) {
        emit bindFinished(false, m_bindAddress, m_bindChannel, QStringLiteral("无效的 MAC 地址"));
        return;
    }

    m_pairProc = newProcess(this);
    connect(m_pairProc, &QProcess::readyReadStandardOutput, this, &BtPrinterManager::onPairProcReadyRead);
    connect(m_pairProc, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &BtPrinterManager::onPairProcFinished);
    m_pairProc->start(DevicePath::program(QStringLiteral("bluetoothctl")), QStringList(), QIODevice::ReadWrite);
    if (!m_pairProc->waitForStarted(m_timing.startWaitMs)) {
        QProcess* p = m_pairProc;
        // Cleared before the signal, so a bind started by the receiver finds nothing to cancel.
        m_pairProc = nullptr;
        p->deleteLater();
        emit bindFinished(false, m_bindAddress, m_bindChannel, QStringLiteral("bluetoothctl 启动失败（配对）"));
        return;
    }
    const QString& a = m_bindAddress;
    // The commands are queued in one go; "exit" ends the process, and its finished signal drives
    // the next step.
    m_pairProc->write(QStringLiteral("agent on\ndefault-agent\npair %1\ntrust %1\nexit\n").arg(a).toUtf8());
    watch(m_pairProc, m_timing.pairKillMs);
}

void BtPrinterManager::abandonBind()
{
    // With no bind running there is nothing to cancel, so a first bind sends no cancel report.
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
    readPairOutput(false);
}

// Pairing is judged only from what bluetoothctl says about the bind address.
void BtPrinterManager::readPairOutput(bool toEnd)
{
    if (!m_pairProc)
        return;
    m_pairLines.append(m_pairProc->readAll());
    QByteArray raw;
    while (m_pairLines.takeLine(&raw))
        m_pairing.feed(BtctlText::plainLine(raw));
    if (toEnd)
        m_pairing.feed(BtctlText::plainLine(m_pairLines.takeRest()));
    if (m_pairing.paired())
        m_paired = true;
}

void BtPrinterManager::onPairProcFinished(int, QProcess::ExitStatus)
{
    unwatch(m_pairProc);
    if (!m_pairProc)
        return;
    readPairOutput(true);
    QProcess* p = m_pairProc;
    m_pairProc = nullptr;
    p->deleteLater();
    // How the process ended is not looked at: a killed bluetoothctl whose output had already shown
    // the pairing still leads on to rfcomm.
    if (!m_paired) {
        failBind(QStringLiteral("配对失败或超时"));
        return;
    }
    // Device 0 is freed first, because rfcomm refuses to bind a number already in use.
    m_releaseProc = startOneShot(QStringLiteral("rfcomm"), {QStringLiteral("release"), QStringLiteral("0")},
                                 QByteArray(), m_timing.rfcommKillMs);
    if (!m_releaseProc) {
        failBind(QStringLiteral("无法执行 rfcomm（release）"));
        return;
    }
    connect(m_releaseProc, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &BtPrinterManager::onReleaseFinished);
}

// The exit code is ignored: release also fails when device 0 was not bound, which is no obstacle
// to the bind.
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
                              QByteArray(), m_timing.rfcommKillMs);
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
    // The outcome of this print is not looked at; the success reported below means that rfcomm
    // ended with 0.
    if (g_pData) {
        QString blank = QStringLiteral(" ");
        g_pData->bluetoothPrintString(blank);
    }
    emit bindFinished(true, m_bindAddress, m_bindChannel, QString());
}

// On null the caller must still report the failed bind; otherwise the process is already running
// under the kill timer.
QProcess* BtPrinterManager::startOneShot(const QString& program, const QStringList& arguments,
                                         const QByteArray& input, int killMs)
{
    QProcess* p = newProcess(this);
    p->start(DevicePath::program(program), arguments);
    if (!p->waitForStarted(m_timing.startWaitMs)) {
        emit errorOccurred(program + QStringLiteral(" 启动失败"));
        p->deleteLater();
        return nullptr;
    }
    if (!input.isEmpty())
        p->write(input);
    // Tells the program that no more input follows, so one that reads to the end does not wait for
    // it.
    p->closeWriteChannel();
    watch(p, killMs);
    return p;
}

// There is one timer, so watching a process ends the watch on the one before; the bind steps run
// one after another and need no more.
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

// The kill shows up as a finished signal, and the slot of that step decides how the bind goes on.
void BtPrinterManager::onKillOneShot()
{
    if (m_watched && m_watched->state() != QProcess::NotRunning)
        m_watched->kill();
    m_watched = nullptr;
}
