// How the dialogs look on screen: the keyboards' icon keys on the key face,
// the printer list's dark panel, and where a dialog nobody moves is shown.

#include "dialogs/btlistdlg.h"
#include "dialogs/keypaddlg.h"
#include "dialogs/maildlg.h"
#include "dialogs/msgdialog.h"
#include "dialogs/numkeypaddlg.h"
#include "dialogs/uploaddlg.h"
#include "dialogs/wifipwddlg.h"
#include "tests/dialogs/dialogtest.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <functional>
#include <memory>

namespace {

using Maker = std::function<QDialog*()>;

// Maps a class name from the data tables to a function that builds the dialog; the caller owns the
// result. Building waits until that function is called, so merely looking up a name makes no
// widget. An unknown name gives an empty function, and calling that throws std::bad_function_call.
Maker dialogNamed(const QString& name)
{
    if (name == QLatin1String("KeypadDlg"))
        return [] { return new KeypadDlg(nullptr); };
    if (name == QLatin1String("NumKeypadDlg"))
        return [] { return new NumKeypadDlg(nullptr); };
    if (name == QLatin1String("BtListDlg"))
        return [] {
            auto* list = new BtListDlg(nullptr);
            BtDevice printer;
            printer.mac = QStringLiteral("00:11:22:33:44:55");
            printer.name = QStringLiteral("Printer");
            // A single printer leaves the lower part of the list without rows, which the points at
            // y = 250 and y = 290 rely on.
            list->Init({printer});
            return list;
        };
    if (name == QLatin1String("MsgDialog"))
        return [] {
            auto* box = new MsgDialog(nullptr);
            // With only the middle text set, the box has one button.
            box->Init(QStringLiteral("Error"), QStringLiteral("No Response"), QString(), QStringLiteral("OK"), QString());
            return box;
        };
    if (name == QLatin1String("MailDlg"))
        return [] { return new MailDlg(nullptr); };
    if (name == QLatin1String("WifiPwdDlg"))
        return [] { return new WifiPwdDlg(nullptr); };
    if (name == QLatin1String("UploadDlg"))
        return [] { return new UploadDlg(nullptr); };
    return {};
}

}  // namespace

// For a slot X, Qt Test runs X_data first to fill the table, then X once per row, so column names
// and types must match the QFETCH lines.
class TestDialogLooks : public QObject
{
    Q_OBJECT
private slots:
    void colourOnScreen_data();
    void colourOnScreen();
    void centredWhereNobodyMovesIt_data();
    void centredWhereNobodyMovesIt();
};

void TestDialogLooks::colourOnScreen_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("widget");  // empty: the dialog itself
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    const QColor keyFace(36, 36, 36);
    // The point is in the key's own coordinates: close to its top left corner, away from the
    // middle where a button draws its label.
    QTest::newRow("keyboard close key") << "KeypadDlg" << "buttonCloseKeypad" << QPoint(8, 4) << keyFace;
    QTest::newRow("keyboard shift key") << "KeypadDlg" << "buttonShift" << QPoint(8, 4) << keyFace;
    QTest::newRow("keyboard delete key") << "KeypadDlg" << "buttonDel" << QPoint(8, 4) << keyFace;
    QTest::newRow("keyboard letter key") << "KeypadDlg" << "buttonQ" << QPoint(8, 4) << keyFace;
    QTest::newRow("keyboard panel") << "KeypadDlg" << "" << QPoint(60, 125) << QColor(48, 48, 48);
    QTest::newRow("digit pad enter key") << "NumKeypadDlg" << "buttonEnter" << QPoint(8, 4) << keyFace;
    QTest::newRow("digit pad delete key") << "NumKeypadDlg" << "buttonDel" << QPoint(8, 4) << keyFace;
    QTest::newRow("printer list body below the rows") << "BtListDlg" << "" << QPoint(240, 250) << keyFace;
    QTest::newRow("printer list body at a corner's inside") << "BtListDlg" << "" << QPoint(10, 290) << keyFace;
}

void TestDialogLooks::colourOnScreen()
{
    QFETCH(QString, dialog);
    QFETCH(QString, widget);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    std::unique_ptr<QDialog> d(dialogNamed(dialog)());
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QPoint at = point;
    if (!widget.isEmpty()) {
        QWidget* w = d->findChild<QWidget*>(widget);
        QVERIFY(w);
        // From here on the point is in dialog coordinates: a key at (100, 50) turns (8, 4) into
        // (108, 54).
        at = w->mapTo(d.get(), point);
    }
    // grab() paints the dialog with its children into a pixmap, so windows lying over it on the
    // screen don't matter. The point is used as an image pixel, which holds at a device pixel
    // ratio of 1.
    const QColor seen = d->grab().toImage().pixelColor(at);
    d->hide();
    // The key pictures are JPEG: a step or two either way.
    const int off = qMax(qAbs(seen.red() - colour.red()), qMax(qAbs(seen.green() - colour.green()),
                                                               qAbs(seen.blue() - colour.blue())));
    // The largest difference of the three channels decides: (37, 36, 34) against 36 gives 2 and
    // passes, 39 in one channel gives 3 and fails. Alpha is checked apart, as a see-through pixel
    // can still carry the right colour values.
    QVERIFY2(off <= 2 && seen.alpha() == 255,
             qPrintable(QStringLiteral("%1 at %2,%3").arg(seen.name(QColor::HexArgb)).arg(at.x()).arg(at.y())));
}

void TestDialogLooks::centredWhereNobodyMovesIt_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QPoint>("position");
    // The centre of the 1024 x 600 screen, as the device's toolkit places a
    // dialog without a parent; pop-ups their callers move are placed too.
    QTest::newRow("message box") << "MsgDialog" << QPoint(262, 175);
    // Follows from a 500 x 250 dialog: (1024 - 500) / 2 = 262 and (600 - 250) / 2 = 175.
    QTest::newRow("mail dialog") << "MailDlg" << QPoint(262, 175);
    QTest::newRow("Wi-Fi password dialog") << "WifiPwdDlg" << QPoint(262, 175);
    QTest::newRow("wait dialog") << "UploadDlg" << QPoint(262, 175);
    // A 480 x 300 list: (1024 - 480) / 2 = 272 and (600 - 300) / 2 = 150.
    QTest::newRow("printer list") << "BtListDlg" << QPoint(272, 150);
    // The keyboard is as wide as the screen, so x is 0; its height of 250 gives 175.
    QTest::newRow("keyboard") << "KeypadDlg" << QPoint(0, 175);
}

void TestDialogLooks::centredWhereNobodyMovesIt()
{
    QFETCH(QString, dialog);
    QFETCH(QPoint, position);
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    std::unique_ptr<QDialog> d(dialogNamed(dialog)());
    // The position must be right before show(), because callers may read or change it then.
    QCOMPARE(d->pos(), origin + position);
    if (dialog == QLatin1String("UploadDlg"))
        return;  // shown, it runs its operation and closes
    // Showing it does not move it elsewhere (the test screen is smaller).
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    // QDialog picks a place of its own when shown, unless it was moved explicitly before; a
    // changed position here means that this happened.
    QCOMPARE(d->pos(), origin + position);
    d->hide();
}

// Supplies main() with a QApplication. The moc include below is needed because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(TestDialogLooks)
#include "tst_dialoglooks.moc"
