#include "ui/EntryGrid.h"

#include <QLabel>

namespace tarvik {

EntryGrid::EntryGrid(QWidget& window, const QString& namePrefix, const EntryGridLayout& layout)
    : labels_(BuildEntryGrid(window, namePrefix, layout)) {}

void EntryGrid::show(int slot, const QString& caption) {
    labels_[slot]->setText(caption);
    labels_[slot]->setVisible(true);
}

void EntryGrid::paint(int slot, const QColor& background) {
    SetBackground(*labels_[slot], background);
}

void EntryGrid::paintAll(const QColor& background) {
    for (QLabel* label : labels_) {
        SetBackground(*label, background);
    }
}

bool EntryGrid::full() const {
    return !labels_.back()->isHidden();
}

} // namespace tarvik
