#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tarvik::test {

// What a person notices of a window's layout, whatever numbers it was built from: text seen
// whole, controls that do not cover each other, captions beside what they caption.

// Whether a text in this font is seen whole in a box of this size: the drawn glyphs count,
// not the blanks after them, which show nothing.
inline bool TextFits(const QFont& font, const QString& text, const QSize& box) {
    const QFontMetrics metrics(font);
    return metrics.boundingRect(text).width() <= box.width() && metrics.height() <= box.height();
}

// The window's own controls that are laid out on it: named, not hidden, the banner (which
// scrolls across the others) left out.
inline QList<QWidget*> PlacedControls(QWidget& window) {
    QList<QWidget*> controls;
    for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->objectName().isEmpty() && !control->isHidden() &&
            control->objectName() != QStringLiteral("lblScroll")) {
            controls << control;
        }
    }
    return controls;
}

// Pairs of controls that cover part of each other. Places in twips round to whole pixels,
// so rows laid edge to edge may share a one-pixel strip; more is an overlap.
inline QStringList Overlaps(QWidget& window) {
    const QList<QWidget*> controls = PlacedControls(window);
    QStringList overlaps;
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            const QRect shared = controls[i]->geometry() & controls[j]->geometry();
            if (shared.width() > 1 && shared.height() > 1) {
                overlaps << controls[i]->objectName() + u'/' + controls[j]->objectName();
            }
        }
    }
    return overlaps;
}

// Controls that reach out of the window.
inline QStringList Outside(QWidget& window) {
    QStringList outside;
    for (const QWidget* control : PlacedControls(window)) {
        if (!window.rect().contains(control->geometry())) {
            outside << control->objectName();
        }
    }
    return outside;
}

// The label that shows this text; null when none or more than one does.
inline QLabel* LabelShowing(QWidget& window, const QString& text) {
    QLabel* found = nullptr;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() == text) {
            if (found != nullptr) {
                return nullptr;
            }
            found = label;
        }
    }
    return found;
}

// Whether right stands to the right of left on the same row: each one's middle height lies
// within the other, and right starts where left ends or after.
inline bool BesideOnTheRight(const QWidget& left, const QWidget& right) {
    const QRect a = left.geometry();
    const QRect b = right.geometry();
    const auto within = [](int y, const QRect& r) { return y >= r.top() && y <= r.bottom(); };
    return within(a.center().y(), b) && within(b.center().y(), a) && b.left() >= a.right();
}

} // namespace tarvik::test
