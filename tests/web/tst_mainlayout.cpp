/*
 * Checks the fixed part of the main window: captions beside their values, the banner, button
 * tooltips, and controls that neither overlap nor leave the window. The tests take the window from
 * a fresh TestProgram through main() and look controls up by object name or by visible text. They
 * call neither startUp() nor Load(), and read geometry and texts directly from the widgets. The
 * data functions pair what the operator reads with the object name that holds the value.
 */
#include "app/Program.h"
#include "support/Children.h"
#include "support/LayoutChecks.h"
#include "support/TestProgram.h"
#include "web/frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

// The main window's controls below the grid: the texts the operator reads on them.
class MainLayoutTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { program = std::make_unique<TestProgram>(); }
    void cleanup() { program.reset(); }

    // Each caption, found by the text the operator reads, seen whole and standing beside the
    // value it names, on its row; the banner's title, and the buttons' tooltips.
    void captionsBesideTheirValues_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        // The blanks around a caption are part of the text being looked up, such as the four in
        // front here and the one behind Last Checked. Changing a caption in the window means
        // changing its row.
        QTest::newRow("IP Address") << "    IP Address"
                                    << "lblIP";
        QTest::newRow("URL") << "    URL"
                             << "lblURL";
        QTest::newRow("Last Checked") << "    Last Checked "
                                      << "lblLastCheck";
        QTest::newRow("Last Failed") << "    Last Failed"
                                     << "lblFailed";
        QTest::newRow("Down Time") << "    Down Time"
                                   << "lblDT";
        QTest::newRow("Current Time") << "    Current Time"
                                      << "lblCurrentTime";
        QTest::newRow("Next Scan") << "    Next Scan"
                                   << "lblNextcheck";
        QTest::newRow("Bytes Sent") << "Bytes Sent"
                                    << "lblBytesSent";
        QTest::newRow("Bytes Recieved") << "Bytes Recieved"
                                        << "lblBytesRecieved";
        QTest::newRow("Time in m/s") << "Time in m/s"
                                     << "lblTimeMS";
    }
    void captionsBesideTheirValues() {
        QFETCH(QString, caption);
        QFETCH(QString, value);
        // The caption is searched by its text, so a renamed label still passes, but a second label
        // with the same text does not.
        const QLabel* shown = LabelShowing(main(), caption);
        QVERIFY2(shown != nullptr, "no label, or more than one, shows the caption");
        // Measured against the contents rectangle, the area left for text inside the label's frame
        // and margins.
        QVERIFY(TextFits(shown->font(), shown->text(), shown->contentsRect().size()));
        QVERIFY(BesideOnTheRight(*shown, *Label(main(), value)));
        // Captions carry no tooltip; the tooltips checked in this class belong to the picture
        // buttons.
        QVERIFY(shown->toolTip().isEmpty());
    }

    void bannerAndTooltips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        // A null string equals an empty one when QStrings are compared, so this stands for both no
        // text and no tooltip.
        const QString none;
        QTest::newRow("banner") << "lblScroll"
                                << "Tarvik WebServer Service Monitor" << none;
        QTest::newRow("Add New Server") << "Image1" << none << "Add New Server";
        QTest::newRow("Reset Alarms") << "Image2" << none << "Reset Alarms";
        QTest::newRow("Manual Ping") << "Image3" << none << "Manual Ping";
        QTest::newRow("Hide") << "Image4" << none << "Hide";
    }
    void bannerAndTooltips() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        // Looked up with findChild, so a missing control gives null and fails the next check
        // before it is used.
        const auto* label = main().findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->toolTip(), tooltip);
    }

    // Every control lies inside the window, except the banner, which starts to its left and
    // scrolls in, and none covers another, all eight grid labels shown; the value rows start
    // empty and the picture buttons show pictures.
    void controlsInPlace() {
        // The rectangle starts at (0, 0), the same coordinates in which geometry() places the
        // window's direct children.
        const QRect window = main().rect();
        for (const QWidget* control : main().findChildren<QWidget*>()) {
            // Widgets without an object name are left out, since a failure could not say which one
            // it was.
            if (control != Label(main(), QStringLiteral("lblScroll")) &&
                !control->objectName().isEmpty()) {
                QVERIFY2(window.contains(control->geometry()), qPrintable(control->objectName()));
            }
        }
        // Slots 0 to 7 are made visible before the overlap check, so the grid is judged at its
        // fullest.
        for (int slot = 0; slot < 8; ++slot) {
            ServerLabel(main(), slot)->setVisible(true);
        }
        // Comparing with an empty list makes a failure report that overlaps were found, without
        // stopping at the first pair.
        QCOMPARE(Overlaps(main()), QStringList());
        for (const QLabel* value :
             {Label(main(), QStringLiteral("lblMName")), Label(main(), QStringLiteral("lblIP")),
              Label(main(), QStringLiteral("lblURL")),
              Label(main(), QStringLiteral("lblLastCheck")),
              Label(main(), QStringLiteral("lblFailed")), Label(main(), QStringLiteral("lblDT")),
              Label(main(), QStringLiteral("lblCurrentTime")),
              Label(main(), QStringLiteral("lblNextcheck")),
              Label(main(), QStringLiteral("lblPingStatus")),
              Label(main(), QStringLiteral("lblPStats2"))}) {
            // Holds because the test has selected no server and started no ping.
            QCOMPARE(value->text(), QString());
        }
        for (const QLabel* button :
             {Label(main(), QStringLiteral("Image1")), Label(main(), QStringLiteral("Image2")),
              Label(main(), QStringLiteral("Image3")), Label(main(), QStringLiteral("Image4"))}) {
            // Image1 sets the size that the other three buttons must share.
            QCOMPARE(button->size(), Label(main(), QStringLiteral("Image1"))->size());
            QVERIFY(!button->pixmap().isNull());
        }
        QCOMPARE(Edit(main(), QStringLiteral("txtPingThis"))->objectName(),
                 QStringLiteral("txtPingThis"));
        // The ping field lies between the Reset Alarms and Manual Ping buttons. QRect's right() is
        // the last column inside, so a button at x 10 that is 30 wide ends at 39 and the field may
        // start at 40: touching passes, sharing a column does not.
        QVERIFY(Edit(main(), QStringLiteral("txtPingThis"))->geometry().left() >
                Label(main(), QStringLiteral("Image2"))->geometry().right());
        QVERIFY(Edit(main(), QStringLiteral("txtPingThis"))->geometry().right() <
                Label(main(), QStringLiteral("Image3"))->geometry().left());
    }

private:
    // Valid only between init() and cleanup(); the reference must not be kept beyond a test,
    // because the program that provides the window is destroyed then.
    frmMain& main() { return (*program)->mainWindow(); }
    std::unique_ptr<TestProgram> program;
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainLayoutTest)
#include "tst_mainlayout.moc"
