#pragma once

class QDialog;
class QEvent;
class QObject;
class QWidget;

// Window set-up shared by the dialogs of this folder.
namespace DialogWindow {

enum Kind {
    Plain,  // stays until one of its buttons closes it
    Popup   // a tap anywhere outside closes it; that tap reaches nothing behind
};

enum Filter { AppFilter, NoFilter };

// Frameless and translucent, so only the rounded panels of the form show.
// With AppFilter the dialog filters every event of the application from now
// until it is destroyed (newest filters run first).
// The dialog is placed where the device's toolkit puts a dialog without a
// parent: centred on the 1024 x 600 screen. Callers that place it move it
// afterwards.
void setup(QDialog* dialog, Kind kind, Filter filter = AppFilter);

// Moves a dialog to the centre of the device's 1024 x 600 screen, which on a
// larger desktop is its top-left part.
void centreOnDeviceScreen(QWidget* dialog);

// The application object whose events the dialogs filter.
QObject* eventSource();

// Stacking-change close: the first stacking change of the dialog itself is
// the one of its showing; each later one closes it. Never consumes the event.
void zOrderClose(QDialog* dialog, QObject* obj, QEvent* event, bool& seen);

}  // namespace DialogWindow
