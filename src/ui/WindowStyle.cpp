#include "ui/WindowStyle.h"

#include "ui/Shell.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QPalette>
#include <QTextDocument>
#include <QWidget>

namespace tarvik {

void StyleBorderlessWindow(QWidget& window, const QString& name, double widthTwips,
                           double heightTwips) {
    window.setObjectName(name);
    window.setWindowTitle(Shell::title());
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

QLabel* PlaceBanner(QWidget& parent, const QString& text, double left, double top, double width) {
    QLabel* banner = PlaceLabel(parent, QStringLiteral("lblScroll"), left, top, width, 615,
                                Qt::transparent, kLabelYellow);
    banner->setAutoFillBackground(false);
    // At its design left only the banner's right end lies inside the window: text set to
    // that end shows from the first tick on, however wide the installed font draws it.
    banner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    banner->setText(text);
    banner->setFont(NamedFont(QStringLiteral("Comic Sans MS"), 18));
    return banner;
}

} // namespace tarvik
