/*
 * Places the controls and decoration of a monitor window at fixed twip coordinates. The layout
 * functions create the controls as children of the window and hand back pointers to those that
 * later change or take clicks. Frames go on a layer beneath the controls and status lines on a
 * layer above them, so DrawStatusLines has to run after the labels it crosses exist.
 */
#include "ui/MonitorLayout.h"

#include "ui/ButtonPictures.h"
#include "ui/ElidedLabel.h"
#include "ui/PanelDecor.h"
#include "ui/Twips.h"
#include "ui/WindowStyle.h"

#include <QLabel>
#include <QLineEdit>

namespace tarvik {

using namespace MonitorLayout;

namespace {

constexpr double kPictureTop = 5160;

const QColor kMagenta(255, 0, 255);
const QColor kGreen(0, 255, 0);

// The shared top keeps the buttons in one row; a caller varies only the left edge.
QLabel* pictureButton(QWidget& parent, const QString& name, double left, QIcon (*picture)(),
                      const QString& tooltip) {
    QLabel* button = PlacePictureButton(parent, name, left, kPictureTop, picture);
    button->setToolTip(tooltip);
    return button;
}

} // namespace

QLabel* PanelLabel(QWidget& parent, const QString& name, double left, double top, double width,
                   double height, const QString& text) {
    QLabel* label = PlaceLabel(parent, name, left, top, width, height, kLabelBlack, kLabelYellow);
    label->setFont(SmallTextFont());
    label->setText(text);
    return label;
}

// A long name shows its start, like the grid labels.
QLabel* PanelTitle(QWidget& parent) {
    // PlaceLabel is used here in its form for an existing label, because the other form makes the
    // label itself and this one has to be an ElidedLabel.
    auto* title = new ElidedLabel(&parent);
    PlaceLabel(*title, QStringLiteral("lblMName"), kCaptionLeft, 3120, kPanelInnerWidth, 495,
               kLabelBlack, kLabelYellow);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(NamedFont(QStringLiteral("Comic Sans MS"), 14.25));
    return title;
}

ButtonBar LayOutButtonBar(QWidget& window) {
    ButtonBar bar{};
    bar.Image1 = pictureButton(window, QStringLiteral("Image1"), 4560, AddServerPicture,
                               QStringLiteral("Add New Server"));
    bar.Image2 = pictureButton(window, QStringLiteral("Image2"), 5280, ResetAlarmsPicture,
                               QStringLiteral("Reset Alarms"));
    bar.Image3 = pictureButton(window, QStringLiteral("Image3"), 7680, ManualPingPicture,
                               QStringLiteral("Manual Ping"));
    bar.Image4 =
        pictureButton(window, QStringLiteral("Image4"), 8400, HidePicture, QStringLiteral("Hide"));
    bar.txtPingThis = new QLineEdit(&window);
    bar.txtPingThis->setObjectName(QStringLiteral("txtPingThis"));
    // The box spans 5880 to 7455, which leaves it between Image2 at 5280 and Image3 at 7680.
    bar.txtPingThis->setGeometry(TwipsRect(5880, 5280, 1575, 285));
    return bar;
}

PingPanel LayOutPingPanel(QWidget& window, const PingPanelPlaces& places) {
    constexpr double left = 4320;
    constexpr double width = 4815;
    constexpr double valueWidth = 1095;
    // These names, the captions and the row tops are matched by index, and values is unpacked in
    // the same order below; reordering one array alone would put a figure beside the wrong
    // caption.
    const std::array<const char*, 3> captionNames{"Label12", "Label7", "Label9"};
    const std::array<const char*, 3> valueNames{"lblBytesSent", "lblBytesRecieved", "lblTimeMS"};

    PingPanel panel{};
    panel.lblPingStatus =
        PanelLabel(window, QStringLiteral("lblPingStatus"), left, 3120, width, places.statusHeight);
    // Text wraps only where the status label is taller than one 255-twip row.
    panel.lblPingStatus->setWordWrap(places.statusHeight > kRowHeight);
    std::array<QLabel*, 3> values{};
    for (std::size_t row = 0; row < values.size(); ++row) {
        const double top = places.rowTops[row];
        PanelLabel(window, QString::fromLatin1(captionNames[row]), left, top, places.captionWidth,
                   kRowHeight, QString::fromLatin1(places.captions[row]));
        values[row] = PanelLabel(window, QString::fromLatin1(valueNames[row]), places.valueLeft,
                                 top, valueWidth, kRowHeight);
    }
    panel.lblBytesSent = values[0];
    panel.lblBytesRecieved = values[1];
    panel.lblTimeMS = values[2];
    // This label is given no text and is not handed back. Its right edge, 6840 + 2295 = 9135,
    // meets that of the full-width rows, 4320 + 4815.
    PanelLabel(window, QStringLiteral("Label5"), 6840, 3720, 2295, 735);
    panel.lblPStats2 =
        PanelLabel(window, QStringLiteral("lblPStats2"), left, 4560, width, kRowHeight);
    return panel;
}

void DrawMonitorFrames(QWidget& window, double gridHeight) {
    auto* frames = new PanelDecor(window, PanelDecor::Layer::UnderControls);
    frames->addFrame(QRectF(0, 120, 9255, 855));         // banner
    // The panels below start at 3000, so a gridHeight above 1920 would run this frame into them.
    frames->addFrame(QRectF(0, 1080, 9255, gridHeight)); // grid
    frames->addFrame(QRectF(0, 3000, 4095, 2895));       // status panel
    frames->addFrame(QRectF(4200, 3000, 5055, 1935));    // ping panel
    frames->addFrame(QRectF(4200, 5040, 5055, 855));     // button bar
}

void DrawStatusLines(QWidget& window, std::initializer_list<double> detailLines, double timeTop) {
    auto* lines = new PanelDecor(window, PanelDecor::Layer::OverControls);
    constexpr double right = kCaptionLeft + kPanelInnerWidth;
    for (const double y : detailLines) {
        lines->addLine(QLineF(kCaptionLeft, y, right, y), kMagenta);
    }
    // The bottom lies 495 twips below timeTop: one step of 240, then a full row of 255. With
    // timeTop at 5000 the green horizontals fall at 5000, 5240 and 5495.
    const double timeBottom = timeTop + 2 * 240 + 15;
    for (const double y : {timeTop, timeTop + 240, timeBottom}) {
        lines->addLine(QLineF(kCaptionLeft, y, right, y), kGreen);
    }
    lines->addLine(QLineF(kCaptionLeft, timeTop, kCaptionLeft, timeBottom), kGreen);
    lines->addLine(QLineF(right, timeTop, right, timeBottom), kGreen);
}

} // namespace tarvik
