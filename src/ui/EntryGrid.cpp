/*
 * Creates a window's entry labels and changes their caption, colour and mark by slot number. The
 * window owns the labels as their Qt parent and the grid keeps only pointers, so it must not be
 * used once the window is gone. Slots run from 0 to size() - 1.
 */
#include "ui/EntryGrid.h"

#include "ui/ElidedLabel.h"
#include "ui/WindowStyle.h"

namespace tarvik {

EntryGrid::EntryGrid(QWidget& window, const QString& namePrefix, const EntryGridLayout& layout) {
    const QFont font = NamedFont(QStringLiteral("MS Sans Serif"), 13.5, layout.bold);
    for (int slot = 0; slot < size(); ++slot) {
        const int column = slot / 2;
        auto* label = new ElidedLabel(&window);
        // Slots fill column by column: slot 5 goes to column 2, row 1.
        PlaceLabel(*label, namePrefix + QString::number(slot), layout.columnLefts[column],
                   layout.rowTops[slot % 2], layout.columnWidths[column], layout.height,
                   kLabelBlack, kLabelYellow);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(font);
        label->hide();
        labels_[slot] = label;
    }
}

void EntryGrid::show(int slot, const QString& caption) {
    labels_[slot]->setText(caption);
    labels_[slot]->setVisible(true);
}

void EntryGrid::hideAll() {
    for (QLabel* label : labels_) {
        label->setVisible(false);
    }
}

void EntryGrid::paint(int slot, const QColor& background) {
    SetBackground(*labels_[slot], background);
}

void EntryGrid::paintAll(const QColor& background) {
    for (QLabel* label : labels_) {
        SetBackground(*label, background);
    }
}

QColor EntryGrid::background(int slot) const {
    return Background(*labels_[slot]);
}

// The label's colour is the grid's only record of a pause: resuming turns a grey label black and
// leaves any other colour alone.
void EntryGrid::showHandling(int slot, bool paused, bool acknowledged) {
    if (paused) {
        paint(slot, kPausedGrey);
    } else if (background(slot) == kPausedGrey) {
        paint(slot, kLabelBlack);
    }
    labels_[slot]->setMark(acknowledged ? QStringLiteral("ACK") : QString());
}

bool EntryGrid::cut(int slot) const {
    return labels_[slot]->cut();
}

bool EntryGrid::full() const {
    // isHidden() reads the label's own flag, so the answer holds while the window itself is not
    // shown.
    return !labels_.back()->isHidden();
}

} // namespace tarvik
