#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QTableView;

// Texts of variable length on widgets of fixed size.
namespace FitText {

// Width a table cell of the given width leaves its text (the item view's
// margins on both sides).
int cellTextWidth(const QTableView* view, int columnWidth);

// The font, from base down to minPixels, in which text fits width; the
// smallest when none does (the view then elides the rest visibly).
QFont shrunkToFit(const QFont& base, const QString& text, int width, int minPixels);

// Sets text on a one-line label, its end replaced by an ellipsis when it is
// wider than the label.
void setElided(QLabel* label, const QString& text);

} // namespace FitText
