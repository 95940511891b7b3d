/*
 * Lets the user pick an offered program version and switches the device to it. The combo box shows
 * the names from the hub's version list, and OK maps the chosen name back to its file and hands
 * that to versionSwitch. The switch checks, asks, downloads and reboots in that order, and a
 * failure or refusal ends it before the reboot. Its modal boxes go through showMessage and
 * runDownload, which prefer the functions given to setBoxes.
 */
#include "dialogs/versiondlg.h"

#include "core/gdata.h"
#include "dialogs/dialogwindow.h"
#include "network/cmdutil.h"
#include "update/versionfiles.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

versiondlg::Boxes& boxes()
{
    // One table shared by every versiondlg, built on first use. Its members start empty, so the
    // real dialogs run until setBoxes is called.
    static versiondlg::Boxes b;
    return b;
}

const char* const kButtonStyle =
    "background-color: rgb(36, 36, 36);\nborder-top-left-radius:4px;\nborder-top-right-radius:4px;\n"
    "border-bottom-left-radius:4px;\nborder-bottom-right-radius:4px;\ncolor: rgb(136, 138, 133);\nfont: 28pt;";

} // namespace

void versiondlg::setBoxes(Boxes b)
{
    boxes() = std::move(b);
}

versiondlg::versiondlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("versiondlg"));
    resize(625, 175);
    setStyleSheet(QStringLiteral("background-color: rgb(48,48,48);"));
    setWindowTitle(tr("Dialog"));

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(25, 13, 313, 40);
    label->setStyleSheet(QStringLiteral("color: rgb(136, 138, 133);\nfont: 28pt;"));
    label->setText(tr("Switch to Version"));

    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setGeometry(550, 13, 50, 40);
    buttonCancel->setFocusPolicy(Qt::NoFocus);
    buttonCancel->setStyleSheet(QLatin1String(kButtonStyle));
    buttonCancel->setText(tr("X"));

    buttonOK = new QPushButton(this);
    buttonOK->setObjectName(QStringLiteral("buttonOK"));
    buttonOK->setGeometry(475, 86, 113, 50);
    buttonOK->setFocusPolicy(Qt::NoFocus);
    buttonOK->setStyleSheet(QLatin1String(kButtonStyle));
    buttonOK->setText(tr("OK"));

    comboVersion = new QComboBox(this);
    comboVersion->setObjectName(QStringLiteral("comboVersion"));
    comboVersion->setGeometry(38, 88, 400, 50);
    comboVersion->setFocusPolicy(Qt::NoFocus);
    comboVersion->setStyleSheet(
        QStringLiteral("background-color: rgb(24, 24, 24);\ncolor: rgb(136, 138, 133);\nfont: 28pt;"));

    // Connects the on_..._clicked slots by object name, so it must come after the buttons have
    // been created and named.
    QMetaObject::connectSlotsByName(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    DialogWindow::centreOnDeviceScreen(this);
    versionListInit();
}

versiondlg::~versiondlg() = default;

void versiondlg::versionListInit()
{
    // Cleared first, so that calling this again does not list the versions twice.
    comboVersion->clear();
    for (const auto& offer : VersionFiles::offeredVersions(g_pData->m_strVersionList))
        comboVersion->addItem(offer.second);
}

void versiondlg::on_buttonCancel_clicked()
{
    close();
}

void versiondlg::on_buttonOK_clicked()
{
    const QString name = comboVersion->currentText();
    QString file;
    // Each offer pairs a file (first) with the name shown (second). If two offers share a name,
    // the first one is taken.
    for (const auto& offer : VersionFiles::offeredVersions(g_pData->m_strVersionList)) {
        if (offer.second == name) {
            file = offer.first;
            break;
        }
    }
    // No offer matches, for instance when the list is empty: the tap does nothing and the dialog
    // stays open.
    if (file.isEmpty())
        return;
    versionSwitch(file);
}

void versiondlg::versionSwitch(QString& file)
{
    // Checked before the question, so the user is not asked to confirm a version that cannot be
    // used.
    if (g_pData->versionCheck(file) == -1) {
        showMessage(tr("Version Check Failed!"), QString(), tr("OK"), QString());
        return;
    }
    // Only Yes, the left button, returns 0. No gives 2 and a box closed without a tap gives -1, so
    // both leave the device as it is.
    if (showMessage(tr("Switch to %1").arg(comboVersion->currentText()), tr("Yes"), QString(), tr("No")) != 0)
        return;
    if (runDownload()) {
        // Deleted only after a successful download; a failed one leaves the configuration file
        // alone.
        g_pData->cfgFileDelete();
        // The message box is modal, so the reboot waits until the user has closed it.
        showMessage(tr("System Switch Success!"), QString(), tr("OK"), QString());
        g_pCmdUtil->reboot();
    } else {
        showMessage(tr("System Switch Failed!"), QString(), tr("OK"), QString());
    }
}

int versiondlg::showMessage(const QString& title, const QString& left, const QString& middle, const QString& right)
{
    // Each member is tested by itself, so a test can replace the message box and keep the real
    // download, or the reverse.
    if (boxes().message)
        return boxes().message(title, left, middle, right);
    return showMessageBox(title, left, middle, right);
}

bool versiondlg::runDownload()
{
    if (boxes().download)
        return boxes().download();
    return runDownloadDialog();
}
