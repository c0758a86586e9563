#include "gateway/GatewayLayout.h"

#include "core/Twips.h"
#include "gateway/FrmGateWay.h"
#include "gateway/GatewayPictures.h"
#include "ui/WindowStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace tarvik {
namespace {

constexpr double kCaptionLeft = 120;
constexpr double kValueLeft = 1320;
constexpr double kRowHeight = 255;

const QColor kSeparatorMagenta(255, 0, 255);
const QColor kTimeFrameGreen(0, 255, 0);
const QColor kFrameColour(0, 0, 64);

// The panel's captions are sized for a narrow face; a condensed one keeps them whole where
// the family is substituted by a wider one.
QFont panelFont() {
    QFont font = NamedFont(QStringLiteral("MS Sans Serif"), 8.25);
    font.setStretch(QFont::Condensed);
    return font;
}

QLabel* panelLabel(FrmGateWay& window, const QString& name, double left, double top, double width,
                   double height, const QString& text = QString()) {
    QLabel* label = PlaceLabel(window, name, left, top, width, height, kLabelBlack, kLabelYellow);
    label->setFont(panelFont());
    label->setText(text);
    return label;
}

// The frames and lines sit above the labels, as on a drawn form; they take no mouse events.
class FrameOverlay final : public QWidget {
public:
    explicit FrameOverlay(QWidget& window) : QWidget(&window) {
        setObjectName(QStringLiteral("gatewayFrames"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window.rect());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kFrameColour, 2));
        const double radius = TwipsToPixels(120);
        for (const QRect& frame :
             {TwipsRect(0, 120, 9255, 855), TwipsRect(0, 1080, 9255, 1815),
              TwipsRect(0, 3000, 4095, 2895), TwipsRect(4200, 3000, 5055, 1935),
              TwipsRect(4200, 5040, 5055, 855)}) {
            painter.drawRoundedRect(QRectF(frame).adjusted(1, 1, -1, -1), radius, radius);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(kSeparatorMagenta, 1));
        for (double top : {3840.0, 4080.0, 4320.0}) {
            painter.drawLine(TwipsToPixels(kCaptionLeft), TwipsToPixels(top),
                             TwipsToPixels(kCaptionLeft + 3855), TwipsToPixels(top));
        }
        painter.setPen(QPen(kTimeFrameGreen, 1));
        painter.drawRect(TwipsRect(kCaptionLeft, 4800, 3855, 495).adjusted(0, 0, -1, -1));
        painter.drawLine(TwipsToPixels(kCaptionLeft), TwipsToPixels(5040),
                         TwipsToPixels(kCaptionLeft + 3855), TwipsToPixels(5040));
    }
};

void layOutStatusPanel(FrmGateWay& w) {
    w.lblMName =
        PlaceLabel(w, QStringLiteral("lblMName"), 120, 3120, 3855, 495, kLabelBlack, kLabelYellow);
    w.lblMName->setAlignment(Qt::AlignCenter);
    w.lblMName->setFont(NamedFont(QStringLiteral("Comic Sans MS"), 14.25));

    struct Row {
        QLabel** caption;
        const char* captionName;
        const char* captionText;
        QLabel** value;
        const char* valueName;
        double top;
    };
    const Row rows[] = {
        {&w.Label2, "Label2", "    IP Address", &w.lblIP, "lblIP", 3600},
        {&w.Label4, "Label4", "    Last Checked", &w.lblChecked, "lblChecked", 3840},
        {&w.Label6, "Label6", "    Last Failed", &w.lblLastFail, "lblLastFail", 4080},
        {&w.Label8, "Label8", "    Down Time", &w.lblDownTime, "lblDownTime", 4320},
        {&w.Label10, "Label10", "    Current Time", &w.lblCurrentTime, "lblCurrentTime", 4800},
        {&w.Label11, "Label11", "    Next Scan", &w.lblNextCheck, "lblNextCheck", 5040},
    };
    for (const Row& row : rows) {
        *row.caption = panelLabel(w, QString::fromLatin1(row.captionName), kCaptionLeft, row.top,
                                  1215, kRowHeight, QString::fromLatin1(row.captionText));
        *row.value = panelLabel(w, QString::fromLatin1(row.valueName), kValueLeft, row.top, 2655,
                                kRowHeight);
    }
    w.Label1 = panelLabel(w, QStringLiteral("Label1"), 120, 4560, 3855, 255);
    w.Label3 = panelLabel(w, QStringLiteral("Label3"), 120, 5280, 3855, 495);
}

void layOutPingPanel(FrmGateWay& w) {
    w.lblPingStatus = panelLabel(w, QStringLiteral("lblPingStatus"), 4320, 3120, 4815, kRowHeight);
    w.Label12 = panelLabel(w, QStringLiteral("Label12"), 4320, 3480, 1215, kRowHeight,
                           QStringLiteral("  Bytes Sent"));
    w.lblBytesSent = panelLabel(w, QStringLiteral("lblBytesSent"), 5640, 3480, 1095, kRowHeight);
    w.Label7 = panelLabel(w, QStringLiteral("Label7"), 4320, 3840, 1215, kRowHeight,
                          QStringLiteral("  Bytes Recieved"));
    w.lblBytesRecieved =
        panelLabel(w, QStringLiteral("lblBytesRecieved"), 5640, 3840, 1095, kRowHeight);
    w.Label9 = panelLabel(w, QStringLiteral("Label9"), 4320, 4200, 1215, kRowHeight,
                          QStringLiteral("  Time in m/s"));
    w.lblTimeMS = panelLabel(w, QStringLiteral("lblTimeMS"), 5640, 4200, 1095, kRowHeight);
    w.Label5 = panelLabel(w, QStringLiteral("Label5"), 6840, 3720, 2295, 735);
    w.lblPStats2 = panelLabel(w, QStringLiteral("lblPStats2"), 4320, 4560, 4815, kRowHeight);

    w.txtPingThis = new QLineEdit(&w);
    w.txtPingThis->setObjectName(QStringLiteral("txtPingThis"));
    w.txtPingThis->setGeometry(TwipsRect(5880, 5280, 1575, 285));
    w.txtPingThis->setFont(panelFont());
}

void layOutButtons(FrmGateWay& w) {
    w.Image1 = PlaceGatewayButton(w, QStringLiteral("Image1"), 4560, 5160,
                                  QStringLiteral("Add New Server"), AddServerPicture());
    w.Image2 = PlaceGatewayButton(w, QStringLiteral("Image2"), 5280, 5160,
                                  QStringLiteral("Reset Alarms"), ResetAlarmsPicture());
    w.Image3 = PlaceGatewayButton(w, QStringLiteral("Image3"), 7680, 5160,
                                  QStringLiteral("Manual Ping"), ManualPingPicture());
    w.Image4 = PlaceGatewayButton(w, QStringLiteral("Image4"), 8400, 5160, QStringLiteral("Hide"),
                                  HidePicture());
}

} // namespace

void LayOutGatewayWindow(FrmGateWay& window) {
    layOutStatusPanel(window);
    layOutPingPanel(window);
    layOutButtons(window);
    (new FrameOverlay(window))->raise();
}

} // namespace tarvik
