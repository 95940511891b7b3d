#pragma once

#include <QObject>

class QWidget;

// The looks of a form kept in the dynamic property "formStyleSheet" of its
// widgets, applied as their style sheets: parents before their children,
// once the widget tree is complete. Set while the tree was built, a page put
// into a styled stack had its whole subtree resolved again for each stack it
// entered.
//
// Label images kept in "formPixmap" are read the same way; until then the
// labels of hidden pages hold a mark, so an image, text or clearing that the
// window's code gives them first is kept.
//
// The part on screen first (the current page of each stack, not the window's
// own sheet, which only paints where no page covers it) gets its looks at
// once; the rest, hidden behind it, once the window has painted for the
// first time, or as soon as a stack changes its page, whichever comes first.
class FormLooks : public QObject
{
    Q_OBJECT
public:
    explicit FormLooks(QWidget* root);

    // Applies the looks not applied yet; does nothing the second time.
    Q_INVOKABLE void applyRest();

    // A sheet the window's code gives a widget: one on a page whose looks
    // wait joins them (and replaces the form's own), the others take it now.
    static void setSheet(QWidget* widget, const QString& sheet);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_root;
    bool m_done = false;
    bool m_scheduled = false;
};
