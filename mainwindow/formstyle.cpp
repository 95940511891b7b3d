#include "mainwindow/formstyle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {

const char kSheetProperty[] = "formStyleSheet";
const char kPixmapProperty[] = "formPixmap";

// What a label of a hidden page holds until its image is read: any other
// pixmap, text or nothing there means the window's code has set its own.
const QPixmap& notReadYet()
{
    static const QPixmap mark = [] {
        QPixmap p(1, 1);
        p.fill(Qt::transparent);
        return p;
    }();
    return mark;
}

enum class Image { Read, Mark, ReadIfMarked };

// A label's image from the form: read at once on the first page, marked on
// the others and read once they may show, unless code set its own since.
void applyPixmap(QWidget* widget, Image what)
{
    auto* label = qobject_cast<QLabel*>(widget);
    const QVariant file = widget->property(kPixmapProperty);
    if (!label || !file.isValid())
        return;
    if (what == Image::Mark) {
        label->setPixmap(notReadYet());
        return;
    }
    widget->setProperty(kPixmapProperty, QVariant());
    if (what == Image::Read || label->pixmap(Qt::ReturnByValue).cacheKey() == notReadYet().cacheKey())
        label->setPixmap(QPixmap(file.toString()));
}

// A widget that a stack does not show now, or one inside such a widget.
bool onHiddenPage(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget());
        if (stack && stack->currentWidget() != w)
            return true;
    }
    return false;
}

void markHiddenPixmaps(QWidget* widget)
{
    applyPixmap(widget, Image::Mark);
    const QObjectList children = widget->children();
    for (QObject* child : children)
        if (child->isWidgetType())
            markHiddenPixmaps(static_cast<QWidget*>(child));
}

// Parents before their children; `firstOnly`: only what is on screen first.
void applySheets(QWidget* widget, QWidget* root, bool firstOnly)
{
    if (firstOnly && widget != root && onHiddenPage(widget, root)) {
        markHiddenPixmaps(widget);
        return;
    }
    applyPixmap(widget, firstOnly ? Image::Read : Image::ReadIfMarked);
    if (!(firstOnly && widget == root)) {
        const QVariant sheet = widget->property(kSheetProperty);
        if (sheet.isValid()) {
            widget->setProperty(kSheetProperty, QVariant());
            // A sheet the window's code set since replaced the form's.
            if (widget->styleSheet().isEmpty())
                widget->setStyleSheet(sheet.toString());
        }
    }
    const QObjectList children = widget->children();
    for (QObject* child : children)
        if (child->isWidgetType())
            applySheets(static_cast<QWidget*>(child), root, firstOnly);
}

// The first page of each stack was shown, and so polished, while the form
// was built. A sheet set later on an ancestor that was not polished yet does
// not reach it: it is polished again with every sheet above it in place.
void repolishPolished(QWidget* widget)
{
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        QStyle* style = widget->style();
        style->unpolish(widget);
        style->polish(widget);
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(widget, &change);
    }
    const QObjectList children = widget->children();
    for (QObject* child : children)
        if (child->isWidgetType())
            repolishPolished(static_cast<QWidget*>(child));
}

} // namespace

FormLooks::FormLooks(QWidget* root)
    : QObject(root)
    , m_root(root)
{
    applySheets(root, root, true);
    repolishPolished(root);
    root->installEventFilter(this);
    for (QStackedWidget* stack : root->findChildren<QStackedWidget*>())
        connect(stack, &QStackedWidget::currentChanged, this, &FormLooks::applyRest);
}

void FormLooks::setSheet(QWidget* widget, const QString& sheet)
{
    QWidget* root = widget->window();
    const FormLooks* looks = root->findChild<FormLooks*>(QString(), Qt::FindDirectChildrenOnly);
    if (looks && !looks->m_done && widget->styleSheet().isEmpty() && onHiddenPage(widget, looks->m_root))
        widget->setProperty(kSheetProperty, sheet);
    else
        widget->setStyleSheet(sheet);
}

void FormLooks::applyRest()
{
    if (m_done)
        return;
    m_done = true;
    m_root->removeEventFilter(this);
    for (QStackedWidget* stack : m_root->findChildren<QStackedWidget*>())
        disconnect(stack, &QStackedWidget::currentChanged, this, &FormLooks::applyRest);
    applySheets(m_root, m_root, false);
    repolishPolished(m_root);
}

bool FormLooks::eventFilter(QObject* watched, QEvent* event)
{
    // After the first paint, in the next turn of the event loop.
    if (watched == m_root && event->type() == QEvent::Paint && !m_scheduled) {
        m_scheduled = true;
        QMetaObject::invokeMethod(this, "applyRest", Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
