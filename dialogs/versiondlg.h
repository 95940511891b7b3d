#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// Hidden dialog that switches the device to another program version offered
// by the update server's list.
class versiondlg : public QDialog
{
    Q_OBJECT
public:
    // The modal boxes the switch shows. message runs a box with title and
    // left, middle and right button texts and returns the button tapped
    // (0 left, 1 middle, 2 right, -1 none); download runs the program download
    // under the wait dialog and returns its result.
    struct Boxes
    {
        std::function<int(const QString& title, const QString& left, const QString& middle, const QString& right)>
            message;
        std::function<bool()> download;
    };
    // Replaces the boxes (tests); empty members fall back to the dialogs.
    static void setBoxes(Boxes boxes);

    explicit versiondlg(QWidget* parent = nullptr);
    ~versiondlg() override;

    void versionListInit();
    void versionSwitch(QString& file);

private slots:
    void on_buttonCancel_clicked();
    void on_buttonOK_clicked();

private:
    static int showMessage(const QString& title, const QString& left, const QString& middle, const QString& right);
    static bool runDownload();
    // The message box and the wait dialog (versiondlg_boxes.cpp).
    static int showMessageBox(const QString& title, const QString& left, const QString& middle,
                              const QString& right);
    static bool runDownloadDialog();

    QLabel* label;
    QPushButton* buttonCancel;
    QPushButton* buttonOK;
    QComboBox* comboVersion;
};
