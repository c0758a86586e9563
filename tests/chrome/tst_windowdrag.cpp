#include "ChromeWindows.h"
#include "support/Children.h"
#include "support/TestProgram.h"
#include "ui/Twips.h"
#include "ui/WindowDrag.h"

#include <QFrame>
#include <QMouseEvent>
#include <QTest>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// 60 twips from the top left corner: above the banners and the editors' titles, on the bare
// surface of all four windows.
QPoint barePoint() {
    return {TwipsToPixels(60), TwipsToPixels(60)};
}

// A point of the control that lies inside its window, in the control's coordinates.
QPoint insidePoint(const QWidget& control) {
    const QWidget& window = *control.window();
    const QRect onWindow(control.mapTo(&window, QPoint(0, 0)), control.size());
    return control.mapFrom(&window, onWindow.intersected(window.rect()).center());
}

void sendMouse(QWidget& window, QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

} // namespace

class WindowDragTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        program = std::make_unique<TestProgram>();
        FillBothGrids(*program);
        QVERIFY((*program)->startUp());
    }
    void cleanup() { program.reset(); }

    void dragFollowsTheMouse_data() {
        QTest::addColumn<ChromeWindow>("which");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("main, left") << ChromeWindow::Main << Qt::LeftButton;
        QTest::newRow("main, right") << ChromeWindow::Main << Qt::RightButton;
        QTest::newRow("gateway, left") << ChromeWindow::Gateway << Qt::LeftButton;
        QTest::newRow("server editor, right") << ChromeWindow::ServerEditor << Qt::RightButton;
        QTest::newRow("gateway editor, left") << ChromeWindow::GatewayEditor << Qt::LeftButton;
    }
    // Any button pressed on the bare surface grabs the window by that point, which stays
    // under the pointer: the window moves by as much as the mouse leaves the grab point, and
    // not at all while the mouse is on it. Releasing the button ends the drag.
    void dragFollowsTheMouse() {
        QFETCH(ChromeWindow, which);
        QFETCH(Qt::MouseButton, button);
        QWidget& window = shown(which);
        const WindowDrag& drag = dragOf(window);
        const QPoint start = window.pos();
        const QPoint grab = barePoint();

        QVERIFY(!drag.blnDragging());
        QTest::mousePress(&window, button, {}, grab);
        QVERIFY(drag.blnDragging());
        QCOMPARE(drag.intGrabX(), qint16(60));
        QCOMPARE(drag.intGrabY(), qint16(60));
        QCOMPARE(window.cursor().shape(), Qt::SizeAllCursor);

        QTest::mouseMove(&window, grab + QPoint(10, -3));
        QCOMPARE(window.pos(), start + QPoint(10, -3));
        QTest::mouseMove(&window, grab);
        QCOMPARE(window.pos(), start + QPoint(10, -3));
        QTest::mouseMove(&window, grab + QPoint(-7, 0));
        QCOMPARE(window.pos(), start + QPoint(3, -3));
        QTest::mouseMove(&window, grab + QPoint(0, 25));
        QCOMPARE(window.pos(), start + QPoint(3, 22));

        QTest::mouseRelease(&window, button, {}, grab + QPoint(0, 25));
        QVERIFY(!drag.blnDragging());
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QTest::mouseMove(&window, grab + QPoint(20, 20));
        QCOMPARE(window.pos(), start + QPoint(3, 22));
    }

    // A second button pressed during a drag keeps the grab point of the first; releasing
    // either button ends the drag.
    void secondButtonKeepsTheGrabPoint() {
        QWidget& window = shown(ChromeWindow::Main);
        const WindowDrag& drag = dragOf(window);
        const QPoint start = window.pos();
        const QPoint grab = barePoint();

        QTest::mousePress(&window, Qt::LeftButton, {}, grab);
        QTest::mousePress(&window, Qt::RightButton, {}, grab + QPoint(200, 100));
        QCOMPARE(drag.intGrabX(), qint16(60));
        QCOMPARE(drag.intGrabY(), qint16(60));
        QTest::mouseMove(&window, grab);
        QCOMPARE(window.pos(), start);
        QTest::mouseMove(&window, grab + QPoint(5, 6));
        QCOMPARE(window.pos(), start + QPoint(5, 6));

        QTest::mouseRelease(&window, Qt::RightButton, {}, grab);
        QVERIFY(!drag.blnDragging());
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QTest::mouseMove(&window, grab + QPoint(30, 30));
        QCOMPARE(window.pos(), start + QPoint(5, 6));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, grab);
    }

    void halfTwipGrabRoundsToEven_data() {
        QTest::addColumn<double>("pixels");
        QTest::addColumn<int>("grab");
        QTest::newRow("7.5 twips") << 0.5 << 8;
        QTest::newRow("22.5 twips") << 1.5 << 22;
        QTest::newRow("37.5 twips") << 2.5 << 38;
        QTest::newRow("52.5 twips") << 3.5 << 52;
    }
    // At 96 dots per inch a pixel is 15 twips, so half a pixel is a tie between two twips.
    // A move back to that same point is half a twip off the grab point: the window stays on
    // its pixel.
    void halfTwipGrabRoundsToEven() {
        QFETCH(double, pixels);
        QFETCH(int, grab);
        QWidget& window = shown(ChromeWindow::Main);
        QCOMPARE(LogicalDpi(), 96.0);
        const WindowDrag& drag = dragOf(window);
        const QPoint start = window.pos();
        const QPointF at(pixels, pixels);

        sendMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton);
        QCOMPARE(drag.intGrabX(), qint16(grab));
        QCOMPARE(drag.intGrabY(), qint16(grab));
        sendMouse(window, QEvent::MouseMove, at, Qt::LeftButton);
        QCOMPARE(window.pos(), start);
        sendMouse(window, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QVERIFY(!drag.blnDragging());
    }

    void pressOnAControlDoesNotDrag_data() {
        QTest::addColumn<ChromeWindow>("which");
        QTest::addColumn<QString>("control");
        QTest::newRow("main grid label") << ChromeWindow::Main << "lblServer0";
        QTest::newRow("main picture") << ChromeWindow::Main << "Image1";
        QTest::newRow("main text box") << ChromeWindow::Main << "txtPingThis";
        QTest::newRow("main banner") << ChromeWindow::Main << "lblScroll";
        QTest::newRow("main panel") << ChromeWindow::Main << "lblMName";
        QTest::newRow("gateway grid label") << ChromeWindow::Gateway << "lblGateWay5";
        QTest::newRow("gateway picture") << ChromeWindow::Gateway << "Image4";
        QTest::newRow("server editor OK") << ChromeWindow::ServerEditor << "command1";
        QTest::newRow("server editor box") << ChromeWindow::ServerEditor << "txtURL";
        QTest::newRow("server editor caption") << ChromeWindow::ServerEditor << "Label1";
        QTest::newRow("gateway editor cancel") << ChromeWindow::GatewayEditor << "Image2";
        QTest::newRow("gateway editor box") << ChromeWindow::GatewayEditor << "txtGateWayPort";
    }
    // Controls take their own presses, also those they ignore: the window stays put.
    void pressOnAControlDoesNotDrag() {
        QFETCH(ChromeWindow, which);
        QFETCH(QString, control);
        QWidget& window = shown(which);
        const WindowDrag& drag = dragOf(window);
        QWidget& pressed = Child<QWidget>(window, control);
        const QPoint start = window.pos();
        const QPoint at = insidePoint(pressed);

        QTest::mousePress(&pressed, Qt::LeftButton, {}, at);
        QVERIFY(!drag.blnDragging());
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QTest::mouseMove(&pressed, at + QPoint(12, 8));
        QCOMPARE(window.pos(), start);
        // Released away from the control, so that no click runs.
        QTest::mouseRelease(&window, Qt::LeftButton, {}, barePoint());
    }

    void framesStayUntilTheBareSurface_data() {
        QTest::addColumn<ChromeWindow>("which");
        QTest::addColumn<QStringList>("framed");
        QTest::addColumn<QString>("plain");
        QTest::newRow("main") << ChromeWindow::Main
                              << QStringList{"Image1",     "lblServer0", "Image4",
                                             "lblServer7", "Image2",     "Image3"}
                              << "lblMName";
        QTest::newRow("gateway") << ChromeWindow::Gateway
                                 << QStringList{"lblGateWay0", "Image2", "lblGateWay5",
                                                "Image3",      "Image1", "Image4"}
                                 << "lblIP";
        QTest::newRow("server editor")
            << ChromeWindow::ServerEditor << QStringList{"command1", "Image2"} << "Label1";
        QTest::newRow("gateway editor")
            << ChromeWindow::GatewayEditor << QStringList{"Image1", "Image2"} << "Label2";
    }
    // The mouse moving over a picture button or a grid label frames it; moving on over other
    // controls leaves every frame, and only a move over the bare surface clears them.
    void framesStayUntilTheBareSurface() {
        QFETCH(ChromeWindow, which);
        QFETCH(QStringList, framed);
        QFETCH(QString, plain);
        QWidget& window = shown(which);

        QList<QFrame*> visited;
        for (const QString& name : framed) {
            QFrame& control = Child<QFrame>(window, name);
            QCOMPARE(control.frameShape(), QFrame::NoFrame);
            QTest::mouseMove(&control, insidePoint(control));
            visited.append(&control);
            for (const QFrame* frame : visited) {
                QVERIFY2(frame->frameShape() == QFrame::Box, qPrintable(frame->objectName()));
                QCOMPARE(frame->lineWidth(), 1);
            }
        }
        QWidget& other = Child<QWidget>(window, plain);
        QTest::mouseMove(&other, insidePoint(other));
        for (const QFrame* frame : visited) {
            QVERIFY2(frame->frameShape() == QFrame::Box, qPrintable(frame->objectName()));
        }
        QTest::mouseMove(&window, barePoint());
        for (const QFrame* frame : visited) {
            QVERIFY2(frame->frameShape() == QFrame::NoFrame, qPrintable(frame->objectName()));
        }
    }

    // A drag is a move over the bare surface too, wherever the pointer is.
    void framesClearWhileDragging() {
        QWidget& window = shown(ChromeWindow::Gateway);
        QFrame& label = Child<QFrame>(window, QStringLiteral("lblGateWay2"));
        QFrame& picture = Child<QFrame>(window, QStringLiteral("Image3"));
        QTest::mouseMove(&label, insidePoint(label));
        QTest::mouseMove(&picture, insidePoint(picture));
        QCOMPARE(label.frameShape(), QFrame::Box);
        QCOMPARE(picture.frameShape(), QFrame::Box);

        QTest::mousePress(&window, Qt::LeftButton, {}, barePoint());
        QCOMPARE(label.frameShape(), QFrame::Box);
        QTest::mouseMove(&window, label.geometry().center());
        QCOMPARE(label.frameShape(), QFrame::NoFrame);
        QCOMPARE(picture.frameShape(), QFrame::NoFrame);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, barePoint());
    }

private:
    QWidget& shown(ChromeWindow which) {
        QWidget& window = Open(*program, which);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            qFatal("%s is not exposed", qPrintable(window.objectName()));
        }
        return window;
    }

    static const WindowDrag& dragOf(const QWidget& window) {
        return *window.findChild<WindowDrag*>();
    }

    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(WindowDragTest)
#include "tst_windowdrag.moc"
