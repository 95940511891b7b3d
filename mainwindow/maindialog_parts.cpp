// The parts of the main window that come from the other subsystems: worker
// threads, printer manager, firmware updater, progress overlay, message box
// and keyboards.
#include "mainwindow/maindialog.h"

#include <QDebug>
#include <QLineEdit>

void MainDialog::createProgressAndUpdater() {}
void MainDialog::createPrinterManager() {}
void MainDialog::startPrinterScan(int milliseconds)
{
    qDebug("printer scan %d ms", milliseconds);
}
void MainDialog::destroyOwnedParts() {}
int MainDialog::runMessageBox(const QString& title, const QString&, const QString&, const QString&, const QString&)
{
    qDebug("message box: %s", qUtf8Printable(title));
    return -1;
}
void MainDialog::runTextKeypad(QLineEdit*, QObject*) {}
void MainDialog::runDigitPad(QLineEdit*, int) {}
void MainDialog::cameraThreadInit() {}
void MainDialog::videoThreadInit() {}
void MainDialog::deviceThreadInit() {}
