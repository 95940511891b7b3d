#pragma once

#include <QDialog>

// The main window. Its screens are built by the main-window work; for now it
// is an empty full-screen frame.
class MainDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MainDialog(QWidget* parent = nullptr);
};
