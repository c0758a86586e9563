#include "ui/ElidedLabel.h"

#include "ui/WindowStyle.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

namespace tarvik {
namespace {

// Room kept free along each edge for the one-pixel hover frame.
constexpr int kFrameRoom = 1;

QStringList layOut(const QString& text, const QFont& font, const QSize& box, bool& cut) {
    cut = false;
    QStringList lines;
    if (text.isEmpty() || box.width() <= 0) {
        return lines;
    }
    const QFontMetrics metrics(font);
    // A box lower than one line still shows one, clipped.
    const int room = std::max(1, (box.height() + metrics.leading()) / metrics.lineSpacing());
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        if (lines.size() == room - 1) {
            // The last line there is room for takes the rest, cut at its end if too wide.
            const QString rest = text.mid(line.textStart()).trimmed();
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, box.width());
            cut = shown != rest;
            lines << shown;
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {}

QString ElidedLabel::shownText() const {
    return fit().lines.join(u'\n');
}

bool ElidedLabel::cut() const {
    return fit().cut;
}

QRect ElidedLabel::textBox() const {
    const int room = std::max(frameWidth(), kFrameRoom);
    return rect().adjusted(room, room, -room, -room);
}

const ElidedLabel::Fit& ElidedLabel::fit() const {
    const QSize box = textBox().size();
    if (fit_.text != text() || fit_.font != font() || fit_.box != box || fit_.lines.isEmpty()) {
        fit_.text = text();
        fit_.font = font();
        fit_.box = box;
        fit_.lines = layOut(fit_.text, fit_.font, box, fit_.cut);
    }
    return fit_;
}

bool ElidedLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && cut()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), PlainToolTip(text()), this, rect());
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::setMark(const QString& mark) {
    if (mark != mark_) {
        mark_ = mark;
        update();
    }
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, textBox(), static_cast<int>(alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
    if (!mark_.isEmpty()) {
        // White on the label's colour, in a small plain face, so it reads as a note on the
        // label rather than part of the name.
        QFont small = font();
        small.setBold(true);
        small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.55));
        painter.setFont(small);
        painter.setPen(Qt::white);
        painter.drawText(contentsRect().adjusted(0, 0, -3, -1), Qt::AlignRight | Qt::AlignBottom,
                         mark_);
    }
}

} // namespace tarvik
