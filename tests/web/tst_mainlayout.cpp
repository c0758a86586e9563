#include "app/Program.h"
#include "support/Children.h"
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

    void captionsAndTooltips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        const QString none;
        QTest::newRow("IP Address") << "Label2"
                                    << "    IP Address" << none;
        QTest::newRow("URL") << "Label13"
                             << "    URL" << none;
        QTest::newRow("Last Checked") << "Label4"
                                      << "    Last Checked " << none;
        QTest::newRow("Last Failed") << "Label6"
                                     << "    Last Failed" << none;
        QTest::newRow("Down Time") << "Label8"
                                   << "    Down Time" << none;
        QTest::newRow("Current Time") << "Label10"
                                      << "    Current Time" << none;
        QTest::newRow("Next Scan") << "Label11"
                                   << "    Next Scan" << none;
        QTest::newRow("Bytes Sent") << "Label12"
                                    << "Bytes Sent" << none;
        QTest::newRow("Bytes Recieved") << "Label7"
                                        << "Bytes Recieved" << none;
        QTest::newRow("Time in m/s") << "Label9"
                                     << "Time in m/s" << none;
        QTest::newRow("banner") << "lblScroll"
                                << "Tarvik WebServer Service Monitor" << none;
        QTest::newRow("Add New Server") << "Image1" << none << "Add New Server";
        QTest::newRow("Reset Alarms") << "Image2" << none << "Reset Alarms";
        QTest::newRow("Manual Ping") << "Image3" << none << "Manual Ping";
        QTest::newRow("Hide") << "Image4" << none << "Hide";
    }
    void captionsAndTooltips() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        const auto* label = main().findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->toolTip(), tooltip);
    }

    // Every control lies inside the window, except the banner, which starts to its left and
    // scrolls in; the value rows start empty and the picture buttons show pictures.
    void controlsInPlace() {
        const QRect window = main().rect();
        for (const QWidget* control : main().findChildren<QWidget*>()) {
            if (control != Label(main(), QStringLiteral("lblScroll")) &&
                !control->objectName().isEmpty()) {
                QVERIFY2(window.contains(control->geometry()), qPrintable(control->objectName()));
            }
        }
        for (const QLabel* value :
             {Label(main(), QStringLiteral("lblMName")), Label(main(), QStringLiteral("lblIP")),
              Label(main(), QStringLiteral("lblURL")),
              Label(main(), QStringLiteral("lblLastCheck")),
              Label(main(), QStringLiteral("lblFailed")), Label(main(), QStringLiteral("lblDT")),
              Label(main(), QStringLiteral("lblCurrentTime")),
              Label(main(), QStringLiteral("lblNextcheck")),
              Label(main(), QStringLiteral("lblPingStatus")),
              Label(main(), QStringLiteral("lblPStats2"))}) {
            QCOMPARE(value->text(), QString());
        }
        for (const QLabel* button :
             {Label(main(), QStringLiteral("Image1")), Label(main(), QStringLiteral("Image2")),
              Label(main(), QStringLiteral("Image3")), Label(main(), QStringLiteral("Image4"))}) {
            QCOMPARE(button->size(), Label(main(), QStringLiteral("Image1"))->size());
            QVERIFY(!button->pixmap().isNull());
        }
        QCOMPARE(Edit(main(), QStringLiteral("txtPingThis"))->objectName(),
                 QStringLiteral("txtPingThis"));
        QVERIFY(Edit(main(), QStringLiteral("txtPingThis"))->geometry().left() >
                Label(main(), QStringLiteral("Image2"))->geometry().right());
        QVERIFY(Edit(main(), QStringLiteral("txtPingThis"))->geometry().right() <
                Label(main(), QStringLiteral("Image3"))->geometry().left());
    }

private:
    frmMain& main() { return (*program)->mainWindow(); }
    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(MainLayoutTest)
#include "tst_mainlayout.moc"
