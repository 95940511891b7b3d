#include "mainwindow/maindialog.h"

MainDialog::MainDialog(QWidget* parent)
    : QDialog(parent)
{
    resize(1024, 600);
}
