#include "ui/WindowStyle.h"

#include "core/AppTitle.h"
#include "ui/Shell.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

namespace tarvik {

void StyleBorderlessWindow(QWidget& window, const QString& name, double widthTwips,
                           double heightTwips) {
    window.setObjectName(name);
    window.setWindowTitle(ApplicationTitle());
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    window.setFixedSize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
    SetBackground(window, kWindowColour);
}

void SetBackground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

QColor Background(const QWidget& widget) {
    return widget.palette().color(QPalette::Window);
}

QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<qt>") + text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) +
           QStringLiteral("</qt>");
}

void PlaceLabel(QLabel& label, const QString& name, double left, double top, double width,
                double height, const QColor& background, const QColor& text) {
    label.setObjectName(name);
    label.setGeometry(TwipsRect(left, top, width, height));
    // Labels show names and addresses as stored: never as markup.
    label.setTextFormat(Qt::PlainText);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, text);
    label.setPalette(palette);
    SetBackground(label, background);
}

QLabel* PlaceLabel(QWidget& parent, const QString& name, double left, double top, double width,
                   double height, const QColor& background, const QColor& text) {
    auto* label = new QLabel(&parent);
    PlaceLabel(*label, name, left, top, width, height, background, text);
    return label;
}

namespace {

// A label that draws itself once and then shows the picture: it moves twenty times a second,
// and laying its text out anew at each move would cost more than the move.
class PicturedLabel final : public QLabel {
public:
    explicit PicturedLabel(QWidget& parent) : QLabel(&parent) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        const qreal ratio = devicePixelRatioF();
        if (picture_.isNull() || picture_.size() != size() * ratio || drawnText_ != text() ||
            drawnFont_ != font() || drawnPalette_ != palette()) {
            picture_ = QPixmap(size() * ratio);
            picture_.setDevicePixelRatio(ratio);
            picture_.fill(Qt::transparent);
            QPainter onPicture(&picture_);
            onPicture.setFont(font());
            style()->drawItemText(&onPicture, contentsRect(),
                                  QStyle::visualAlignment(layoutDirection(), alignment()),
                                  palette(), isEnabled(), text(), foregroundRole());
            drawnText_ = text();
            drawnFont_ = font();
            drawnPalette_ = palette();
        }
        QPainter painter(this);
        const QRect area = event->rect();
        painter.drawPixmap(area, picture_,
                           QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    }

private:
    QPixmap picture_;
    QString drawnText_;
    QFont drawnFont_;
    QPalette drawnPalette_;
};

} // namespace

QLabel* PlaceBanner(QWidget& parent, const QString& text, double left, double top, double width) {
    auto* banner = new PicturedLabel(parent);
    PlaceLabel(*banner, QStringLiteral("lblScroll"), left, top, width, 615, Qt::transparent,
               kLabelYellow);
    banner->setAutoFillBackground(false);
    // At its design left only the banner's right end lies inside the window: text set to
    // that end shows from the first tick on, however wide the installed font draws it.
    banner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    banner->setText(text);
    banner->setFont(NamedFont(QStringLiteral("Comic Sans MS"), 18));
    return banner;
}

} // namespace tarvik
