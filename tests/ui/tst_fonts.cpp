/*
 * Checks the fonts of the program's windows in two ways: which installed family a requested one
 * resolves to, and whether the text of each label fits its space. The first asks NamedFont
 * directly for the sizes and weights in its table; the second opens each window by name and walks
 * its labels. Both refuse narrowed faces, which could make a caption fit without looking as
 * intended. A new TestProgram is made before each data row and dropped after it, so no window
 * carries state into the next.
 */
#include "app/Program.h"
#include "editors/frmNewServer.h"
#include "editors/frmNewgateWay.h"
#include "gateway/FrmGateWay.h"
#include "support/LayoutChecks.h"
#include "support/TestProgram.h"
#include "ui/Fonts.h"
#include "ui/FrmExit.h"
#include "ui/Twips.h"
#include "web/frmMain.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

namespace {

bool narrowedName(const QString& name) {
    return name.contains(QStringLiteral("Narrow"), Qt::CaseInsensitive) ||
           name.contains(QStringLiteral("Condensed"), Qt::CaseInsensitive);
}

// A narrowed face: asked for by stretch, or a family or style made narrow.
bool narrowed(const QFont& font) {
    // QFontInfo describes the font that was actually matched, while font holds only the request.
    // Both are looked at, since a substitute can be narrow without any stretch being asked for.
    // AnyStretch is 0, below Unstretched at 100, so it has to be ruled out first.
    const QFontInfo resolved(font);
    return (font.stretch() != QFont::AnyStretch && font.stretch() < QFont::Unstretched) ||
           narrowedName(resolved.family()) || narrowedName(resolved.styleName());
}

} // namespace

// The windows name the families they were drawn with; where those are missing, free families
// of the same width stand in, and every fixed caption is seen whole in its label at 96 DPI.
class FontsTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sizes in points become pixels through the DPI: 8.25 points are 11 pixels at 96. At another
    // DPI the fit of the captions would mean something else.
    void initTestCase() { QCOMPARE(LogicalDpi(), 96.0); }
    void init() { program = std::make_unique<TestProgram>(); }
    void cleanup() { program.reset(); }

    void familiesResolve_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QStringList>("acceptable");
        const QStringList sans{"MS Sans Serif", "PT Sans", "Liberation Sans"};
        const QStringList comic{"Comic Sans MS", "Comic Neue"};
        QTest::newRow("small text") << "MS Sans Serif" << 8.25 << false << sans;
        QTest::newRow("gateway editor") << "MS Sans Serif" << 9.75 << false << sans;
        QTest::newRow("splash") << "MS Sans Serif" << 12.0 << true << sans;
        QTest::newRow("grid") << "MS Sans Serif" << 13.5 << true << sans;
        QTest::newRow("server editor title") << "Comic Sans MS" << 12.0 << false << comic;
        QTest::newRow("panel title") << "Comic Sans MS" << 14.25 << false << comic;
        QTest::newRow("banner") << "Comic Sans MS" << 18.0 << false << comic;
    }
    void familiesResolve() {
        QFETCH(QString, family);
        QFETCH(double, points);
        QFETCH(bool, bold);
        QFETCH(QStringList, acceptable);
        const QFont font = NamedFont(family, points, bold);
        const QFontInfo resolved(font);
        QVERIFY2(acceptable.contains(resolved.family()), qPrintable(resolved.family()));
        // The resolved name must also belong to an installed family, not merely be one of the
        // acceptable names.
        QVERIFY(QFontDatabase::families().contains(resolved.family()));
        QVERIFY2(!narrowed(font),
                 qPrintable(resolved.family() + QLatin1Char(' ') + resolved.styleName()));
        QCOMPARE(resolved.bold(), bold);
    }

    // Every label that carries text when its window opens: banners, panel captions, editor
    // titles and captions, the closing splash's text.
    void captionsFit_data() {
        QTest::addColumn<QString>("window");
        for (const char* window :
             {"frmMain", "FrmGateWay", "frmNewServer", "frmNewgateWay", "FrmExit"}) {
            QTest::newRow(window) << QString::fromLatin1(window);
        }
    }
    void captionsFit() {
        QFETCH(QString, window);
        // Captions that are cut off are collected, so one run reports all of them for a window
        // instead of stopping at the first.
        QStringList cut;
        int captions = 0;
        for (const QLabel* label : windowNamed(window).findChildren<QLabel*>()) {
            if (label->text().isEmpty()) {
                continue;
            }
            ++captions;
            QVERIFY2(!narrowed(label->font()), qPrintable(label->objectName()));
            // contentsRect leaves out the label's frame and margins, so the text is measured
            // against the space it can really use.
            if (!TextFits(label->font(), label->text(), label->contentsRect().size())) {
                cut << label->objectName() + QStringLiteral(" \"") + label->text() +
                           QStringLiteral("\"");
            }
        }
        // Without this, a window in which no label with text was found would pass unchecked.
        QVERIFY(captions > 0);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }

private:
    // Any name not matched here ends at the gateway editor, so a window added to captionsFit_data
    // needs a branch of its own. The reference is good only until cleanup drops the program.
    QWidget& windowNamed(const QString& name) {
        Program& p = **program;
        if (name == QStringLiteral("frmMain")) {
            return p.mainWindow();
        }
        if (name == QStringLiteral("FrmGateWay")) {
            return p.gateWayWindow();
        }
        if (name == QStringLiteral("frmNewServer")) {
            return p.serverEditor();
        }
        if (name == QStringLiteral("FrmExit")) {
            return p.exitSplash();
        }
        return p.gatewayEditor();
    }

    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(FontsTest)
#include "tst_fonts.moc"
