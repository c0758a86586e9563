// Message box titles as the desktop shows them, read back from a real X server: exactly the
// title given, with nothing appended.
#include "app/ApplicationSetup.h"
#include "ui/platform/MessageBoxDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace tarvik;

namespace {

// The window's title as the X server holds it.
QString titleOnTheServer(WId window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_NAME")});
    // Also false when xprop cannot be started. The text is returned in place of a title, so the
    // failed comparison shows it.
    if (!xprop.waitForFinished(10000)) {
        return QStringLiteral("xprop did not answer");
    }
    // xprop prints the property with its value in double quotes. Trimming the line break first
    // leaves the closing quote as the last character, which chopped(1) then removes; output
    // without a quote is returned whole.
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype quote = out.indexOf(u'"');
    return quote < 0 ? out : out.mid(quote + 1).chopped(1);
}

} // namespace

class MessageTitlesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("needs an X server");
        }
        ConfigureApplication();
    }

    void titleIsExactlyTheOneGiven_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("program title") << QStringLiteral("Tarvik");
        QTest::newRow("own title") << QStringLiteral("Too many Servers");
    }
    void titleIsExactlyTheOneGiven() {
        QFETCH(QString, title);
        QString seen;
        // Queued before the box opens, because message() holds this function until the box is
        // closed. The lambda runs in the box's event loop and closes it with accept().
        QTimer::singleShot(0, this, [&seen] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 10000);
            QWidget* box = QApplication::activeModalWidget();
            QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 10000);
            // The widget's own title lacks what the platform adds on the way to the server, so
            // such an addition makes the comparison below fail. Polling allows for a title that
            // arrives late.
            const QString expected = box->windowTitle();
            QTRY_COMPARE_WITH_TIMEOUT(titleOnTheServer(box->winId()), expected, 10000);
            seen = titleOnTheServer(box->winId());
            qobject_cast<QMessageBox*>(box)->accept();
        });
        MessageBoxDialogs dialogs;
        dialogs.message(QStringLiteral("No more servers"), DialogButtons::Ok, DialogIcon::None,
                        title);
        QCOMPARE(seen, title);
    }
};

QTEST_MAIN(MessageTitlesTest)
#include "tst_messagetitles.moc"
