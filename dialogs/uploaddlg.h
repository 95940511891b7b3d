#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QProgressBar;
class QTimer;

struct UploadDlgWidgets
{
    QFrame* frame = nullptr;
    QLabel* label = nullptr;
    QLabel* labelTimer = nullptr;
    QProgressBar* progressBar = nullptr;
};

// Modal wait dialog: runs one long operation of the hub once it is on screen,
// keeps its result and closes itself.
class UploadDlg : public QDialog
{
    Q_OBJECT
public:
    enum {
        TypeUploadVideo = 0,
        TypeDownloadVersion = 1,
        TypePrintTestpage = 4,
        TypePrintResult = 5,
        TypeCheckVersion = 6,
        TypeSendReport = 7,
        TypeSendVideoReport = 9
    };

    explicit UploadDlg(QWidget* parent = nullptr);
    ~UploadDlg() override;

    bool eventFilter(QObject* obj, QEvent* event) override;

    bool m_bResult = false;
    int m_nCheckResult = 0;
    QString m_strResult;
    int m_nType = -1;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_timer();
    void runOperation();

private:
    QTimer* m_pTimer = nullptr;
    int m_nProgress = 0;
    UploadDlgWidgets* m_pWidgets;
    bool m_bStarted = false;
};
