/*
 * Checks the conversions between twips, 1440 to the inch, and pixels. A table names the resolution
 * and tests each pair of values in both directions; another test leaves the resolution out and
 * compares with the primary screen's. The expected pixels are twips * dpi / 1440, rounded only in
 * the whole-pixel form.
 */
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace tarvik;

class TwipsTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertsByResolution_data() {
        QTest::addColumn<double>("twips");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("pixels");
        QTest::newRow("inch at 96") << 1440.0 << 96.0 << 96.0;
        QTest::newRow("inch at 192") << 1440.0 << 192.0 << 192.0;
        QTest::newRow("banner step at 96") << 15.0 << 96.0 << 1.0;
        QTest::newRow("banner step at 192") << 15.0 << 192.0 << 2.0;
        QTest::newRow("half a step at 192") << 7.5 << 192.0 << 1.0;
        QTest::newRow("main window width at 96") << 9270.0 << 96.0 << 618.0;
        QTest::newRow("main window width at 192") << 9270.0 << 192.0 << 1236.0;
        QTest::newRow("banner design left at 96") << -6120.0 << 96.0 << -408.0;
        QTest::newRow("banner design left at 192") << -6120.0 << 192.0 << -816.0;
        // 250 / 15 is about 16.67, which the whole-pixel form rounds to 17.
        QTest::newRow("between pixels at 96") << 250.0 << 96.0 << 250.0 / 15;
    }
    void convertsByResolution() {
        QFETCH(double, twips);
        QFETCH(double, dpi);
        QFETCH(double, pixels);
        QCOMPARE(TwipsToPixelsF(twips, dpi), pixels);
        QCOMPARE(TwipsToPixels(twips, dpi), qRound(pixels));
        // Goes back from the unrounded pixels: 16.67 gives 250 twips again, while the rounded 17
        // would give 255.
        QCOMPARE(PixelsToTwips(pixels, dpi), twips);
    }

    // The screen's logical resolution, not its physical one (the offscreen screen claims 100
    // dots per inch physically and 96 logically).
    void convertsByTheScreensLogicalResolution() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen != nullptr);
        QCOMPARE(LogicalDpi(), screen->logicalDotsPerInch());
        QCOMPARE(TwipsToPixels(1440), qRound(screen->logicalDotsPerInch()));
        QCOMPARE(PixelsToTwips(48), 48 * 1440 / screen->logicalDotsPerInch());
        // Position and size are converted one by one: at 96 dots per inch this is 8, 80, 137 and
        // 49 pixels.
        QCOMPARE(TwipsRect(120, 1200, 2055, 735), QRect(TwipsToPixels(120), TwipsToPixels(1200),
                                                        TwipsToPixels(2055), TwipsToPixels(735)));
    }
};

QTEST_MAIN(TwipsTest)
#include "tst_twips.moc"
