#pragma once

#include <QLabel>
#include <QSize>
#include <QStringList>

namespace tarvik {

// A centred label for a name of any length. Its text stays whole, as stored; it shows as
// many lines of it as the label has room for, wrapped at blanks or, for a word wider than
// the label, anywhere, and when more is left over the last line shows the start of the rest
// ending in "…". While its text is cut and no tooltip of its own is set, the whole text is
// its tooltip. The lines are laid out for the label's size and font as they are when it
// paints, inside room for a hover frame, so a frame coming and going moves nothing.
class ElidedLabel final : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString shownText READ shownText)
    Q_PROPERTY(bool cut READ cut)
    Q_PROPERTY(QString mark READ mark WRITE setMark)
public:
    explicit ElidedLabel(QWidget* parent);

    // The lines on show, joined by line breaks.
    QString shownText() const;
    // Whether part of the text does not show.
    bool cut() const;
    // A short word shown small in the label's lower right corner; empty for none.
    QString mark() const { return mark_; }
    void setMark(const QString& mark);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Fit {
        QString text;
        QFont font;
        QSize box;
        QStringList lines;
        bool cut = false;
    };
    QRect textBox() const;
    const Fit& fit() const;

    mutable Fit fit_;
    QString mark_;
};

} // namespace tarvik
