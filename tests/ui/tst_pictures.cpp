#include "ui/ButtonPictures.h"
#include "ui/TrayPictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <utility>

using namespace tarvik;

namespace {

using Picture = QIcon (*)();

// The share of the square's pixels that the picture covers.
double coverage(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            covered += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return double(covered) / (image.width() * image.height());
}

// The share of pixels where the two pictures show clearly different colours.
double difference(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int distance = qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) +
                                 qAbs(qBlue(p) - qBlue(q)) + qAbs(qAlpha(p) - qAlpha(q));
            differing += distance > 150 ? 1 : 0;
        }
    }
    return double(differing) / (a.width() * a.height());
}

QImage render(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

Q_DECLARE_METATYPE(Picture)

// The pictures come from the program's resources and are drawn at the sizes trays, buttons
// and window lists ask for, with twice the pixels on a 2x screen.
class PicturesTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawnAtEverySize_data() {
        QTest::addColumn<Picture>("picture");
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("ratio");
        const std::pair<const char*, Picture> pictures[] = {
            {"add", AddServerPicture},
            {"reset", ResetAlarmsPicture},
            {"ping", ManualPingPicture},
            {"hide", HidePicture},
            {"ok", OkPicture},
            {"cancel", CancelPicture},
            {"resting", RestingTrayPicture},
            {"alert", AlertTrayPicture},
            {"program", ProgramPicture},
        };
        for (const auto& [name, picture] : pictures) {
            for (const int size : {16, 22, 24, 32, 48}) {
                for (const qreal ratio : {1.0, 2.0}) {
                    QTest::addRow("%s %d@%gx", name, size, ratio) << picture << size << ratio;
                }
            }
        }
    }
    void drawnAtEverySize() {
        QFETCH(Picture, picture);
        QFETCH(int, size);
        QFETCH(qreal, ratio);
        const QPixmap pixmap = picture().pixmap(QSize(size, size), ratio);
        QVERIFY(!pixmap.isNull());
        QCOMPARE(pixmap.size(), QSize(size, size) * ratio);
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        // Drawn, not an empty square: every picture fills a good part of its square.
        QVERIFY2(coverage(pixmap.toImage()) > 0.4,
                 qPrintable(QString::number(coverage(pixmap.toImage()))));
    }

    // The alarm flashes the tray between the two: they must differ plainly at tray sizes.
    void trayPicturesDiffer_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24}) {
            QTest::addRow("%d px", size) << size;
        }
    }
    void trayPicturesDiffer() {
        QFETCH(int, size);
        const QImage resting = render(RestingTrayPicture(), size);
        const QImage alert = render(AlertTrayPicture(), size);
        QCOMPARE(resting.size(), QSize(size, size));
        QCOMPARE(alert.size(), QSize(size, size));
        QVERIFY2(difference(resting, alert) > 0.3,
                 qPrintable(QString::number(difference(resting, alert))));
    }

    // A button carries its picture with the pixels of the screen it is on.
    void buttonMatchesScreenDensity() {
        QWidget window;
        QLabel* button = PlacePictureButton(window, QStringLiteral("Image1"), 0, 0, HidePicture);
        const qreal ratio = qApp->devicePixelRatio();
        QCOMPARE(button->pixmap().devicePixelRatio(), ratio);
        QCOMPARE(button->pixmap().size(), button->size() * ratio);
        QVERIFY(coverage(button->pixmap().toImage()) > 0.4);
    }
};

QTEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
