#pragma once

#include "core/NumberText.h"
#include "ui/ElidedLabel.h"

#include <QColor>
#include <QString>
#include <array>

class QWidget;

namespace tarvik {

// Where a monitor window's entry labels stand, in twips.
struct EntryGridLayout {
    std::array<double, 4> columnLefts;
    std::array<double, 2> rowTops;
    std::array<double, 4> columnWidths;
    double height;
    bool bold;
};

// The eight entry labels of a monitor window, slot n in column n / 2 and row n % 2, black
// with yellow centred text and hidden until an entry is shown on them. Labels show stored
// names as plain text; a name too long for its label shows its start, the whole of it in
// the tooltip.
class EntryGrid final {
public:
    EntryGrid(QWidget& window, const QString& namePrefix, const EntryGridLayout& layout);

    // Captions the label of a slot and makes it visible.
    void show(int slot, const QString& caption);
    void hideAll();
    void paint(int slot, const QColor& background);
    void paintAll(const QColor& background);
    QColor background(int slot) const;
    // What the operator said of the entry: its label turns grey while its checks are paused
    // (and back to black when they resume) and carries a mark while its failure is
    // acknowledged.
    void showHandling(int slot, bool paused, bool acknowledged);
    // The grid is full when its last label shows.
    bool full() const;

    QLabel& label(int slot) { return *labels_[slot]; }
    // Whether the name on a slot's label is too long to show whole.
    bool cut(int slot) const;
    static constexpr int size() { return kMaxEntries; }

private:
    std::array<ElidedLabel*, kMaxEntries> labels_{};
};

} // namespace tarvik
