/*
 * Fits text to a fixed width by shrinking the font or eliding the end.
 */
#include "mainwindow/fittext.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QTableView>

namespace FitText {

int cellTextWidth(const QTableView* view, int columnWidth)
{
    // A style margin of 2 leaves 100 - 2 * 3 = 94 of a 100 pixel column.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return columnWidth - 2 * margin;
}

QFont shrunkToFit(const QFont& base, const QString& text, int width, int minPixels)
{
    QFont font = base;
    // QFont::pixelSize() would give -1 for a font sized in points.
    int pixels = QFontInfo(base).pixelSize();
    while (pixels > minPixels && QFontMetrics(font).horizontalAdvance(text) > width) {
        --pixels;
        font.setPixelSize(pixels);
    }
    return font;
}

void setElided(QLabel* label, const QString& text)
{
    // A style sheet's font and padding must be in place before the width is measured.
    label->ensurePolished();
    const int m = label->margin();
    const int width = label->contentsRect().width() - 2 * m;
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, width));
}

} // namespace FitText
