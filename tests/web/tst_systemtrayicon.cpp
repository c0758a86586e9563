#include "ui/platform/ClickPairing.h"
#include "ui/platform/SystemTrayIcon.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

using namespace tarvik;

using Reasons = QList<QSystemTrayIcon::ActivationReason>;

// What the Linux tray icon reports to the program, whichever kind of tray the desktop has.
class SystemTrayIconTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The properties read back what was written, also where there is no tray; the picture
    // is the very object written.
    void propertiesHoldWithoutATray() {
        SystemTrayIcon icon;
        QPixmap pixels(16, 16);
        pixels.fill(Qt::blue);
        const QIcon picture(pixels);
        icon.setTrayicon(&picture);
        icon.setTraytip(QStringLiteral("tip"));
        icon.setIntray(true);
        QCOMPARE(icon.trayicon(), &picture);
        QCOMPARE(icon.traytip(), QStringLiteral("tip"));
        QVERIFY(icon.intray());
    }

    // Activations become mouse events: "D1" a left press, "D2" a right press, "C1" a left
    // double-click. A tray that reports a double-click itself (XEmbed) and one that reports
    // its two clicks (StatusNotifier) both make one double-click.
    void activationsBecomeMouseEvents_data() {
        QTest::addColumn<Reasons>("reasons");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("one click") << Reasons{QSystemTrayIcon::Trigger} << QStringList{"D1"};
        QTest::newRow("double-click reported by the tray")
            << Reasons{QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}
            << QStringList{"D1", "C1"};
        QTest::newRow("double-click reported as two clicks")
            << Reasons{QSystemTrayIcon::Trigger, QSystemTrayIcon::Trigger}
            << QStringList{"D1", "D1", "C1"};
        QTest::newRow("three clicks make one double-click")
            << Reasons{QSystemTrayIcon::Trigger, QSystemTrayIcon::Trigger, QSystemTrayIcon::Trigger}
            << QStringList{"D1", "D1", "C1", "D1"};
        QTest::newRow("right button") << Reasons{QSystemTrayIcon::Context} << QStringList{"D2"};
        QTest::newRow("middle button") << Reasons{QSystemTrayIcon::MiddleClick} << QStringList{};
    }
    void activationsBecomeMouseEvents() {
        QFETCH(Reasons, reasons);
        QFETCH(QStringList, events);
        // Every click of the test falls within the double-click interval.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(3600 * 1000);
        SystemTrayIcon icon;
        QStringList seen;
        connect(&icon, &TrayIcon::MouseDown, this,
                [&seen](int button) { seen << QStringLiteral("D%1").arg(button); });
        connect(&icon, &TrayIcon::MouseDblClick, this,
                [&seen](int button) { seen << QStringLiteral("C%1").arg(button); });
        for (const auto reason : reasons) {
            icon.onActivated(reason);
        }
        QCOMPARE(seen, events);
    }

    // Where the tray has already opened the menu at the press (XEmbed), the press raises no
    // second menu; where it has not, the program is told to open it.
    void rightPressWithTheMenuAlreadyOpen() {
        SystemTrayIcon icon;
        QMenu menu;
        menu.addAction(QStringLiteral("Quit Application"));
        icon.setMenu(&menu);
        QSignalSpy presses(&icon, &TrayIcon::MouseDown);

        icon.onActivated(QSystemTrayIcon::Context);
        QCOMPARE(presses.size(), 1);

        menu.popup(QPoint(10, 10));
        icon.onActivated(QSystemTrayIcon::Context);
        QCOMPARE(presses.size(), 1);
        menu.hide();
    }

    // Two clicks pair into a double-click only within the interval; a pair is used once.
    void clickPairing_data() {
        QTest::addColumn<QList<qint64>>("clicks");
        QTest::addColumn<QList<bool>>("doubles");
        QTest::newRow("within") << QList<qint64>{1000, 1400} << QList<bool>{false, true};
        QTest::newRow("at the limit") << QList<qint64>{1000, 1500} << QList<bool>{false, true};
        QTest::newRow("too slow") << QList<qint64>{1000, 1501} << QList<bool>{false, false};
        QTest::newRow("slow, then quick")
            << QList<qint64>{0, 900, 1000} << QList<bool>{false, false, true};
        QTest::newRow("a pair is used once")
            << QList<qint64>{0, 100, 200, 300} << QList<bool>{false, true, false, true};
    }
    void clickPairing() {
        QFETCH(QList<qint64>, clicks);
        QFETCH(QList<bool>, doubles);
        ClickPairing pairing;
        QList<bool> seen;
        for (const qint64 at : clicks) {
            seen << pairing.click(at, 500);
        }
        QCOMPARE(seen, doubles);
    }
};

QTEST_MAIN(SystemTrayIconTest)
#include "tst_systemtrayicon.moc"
