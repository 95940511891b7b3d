#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QProgressBar;
class QTimer;

// Small window with a title, a bar from 0 to 100 and the percentage as text;
// shown without modality while a firmware package downloads.
class ProgressDlg : public QDialog
{
    Q_OBJECT
public:
    ProgressDlg(QWidget* parent, QString title);

    void startProgress(QString title);
    void stopProgress();

public slots:
    void onProcessUpdate(int process);

private slots:
    void onTimeout();

private:
    void showValue();

    QFrame* frame;
    QLabel* labelTitle;
    QLabel* labelValue;
    QProgressBar* progressBar;
    QTimer* timer;
    bool autoStep = false;
    int progressValue = 0;
};
