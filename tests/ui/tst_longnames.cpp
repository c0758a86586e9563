/*
 * Checks how over-long server and gateway names are displayed and when the editors turn them down.
 * A test writes entries into the program's store, starts the program, then reads the grid label or
 * drives the editor as a user would. The lines a label draws are read from its shownText property,
 * while text() still holds the stored name, so the two are compared separately. Settings have to
 * be written before startUp(), and the edit flag before the editor opens.
 */
#include "app/Program.h"
#include "core/EntryKeys.h"
#include "editors/EntryEditor.h"
#include "gateway/FrmGateWay.h"
#include "support/Children.h"
#include "support/TestProgram.h"
#include "web/frmMain.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <memory>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// The longest name the editors take.
constexpr int kLongestName = 64;

// 360 characters, words and one long run without blanks, with a start that shows whether
// the start is what shows.
QString longName() {
    // The opening words are 18 characters long, so the loop adds 342 x's to reach 360. Those x's
    // offer no blank to wrap at, which forces a break inside a word.
    QString name = QStringLiteral("Start of the name ");
    while (name.size() < 360) {
        name += QStringLiteral("x");
    }
    return name;
}

// A label without the property yields a list holding one empty string, not an empty list;
// checkShown catches that by joining the lines before testing for emptiness.
QStringList shownLines(const QLabel& label) {
    return label.property("shownText").toString().split(u'\n');
}

// What a person sees on a label: lines that each fit its width, no more of them than fit its
// height, the text's start first; a cut text ends in an ellipsis.
void checkShown(const QLabel& label, const QString& text, bool cut) {
    // A failed check in here leaves only this helper, so the calling test goes on to its next
    // statement.
    const QStringList lines = shownLines(label);
    const QFontMetrics metrics(label.font());
    QVERIFY2(!lines.join(QString()).isEmpty(), "the label shows nothing");
    // The leading below the last line needs no room, so it is taken off: three lines need three
    // line spacings less one leading. A single line passes even when the font is taller than the
    // label.
    QVERIFY(lines.size() * metrics.lineSpacing() - metrics.leading() <= label.height() ||
            lines.size() == 1);
    for (const QString& line : lines) {
        QVERIFY2(metrics.horizontalAdvance(line) <= label.width(), qPrintable(line));
    }
    // The lines, blanks aside, are the text's start.
    QString shown = lines.join(QString());
    QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
    // The ellipsis is not part of the name and has to go before the comparison with the name's
    // start.
    if (cut) {
        shown.chop(1);
    }
    // Joining the lines loses blanks at the breaks, so blanks are dropped from both sides of the
    // comparison.
    shown.remove(u' ');
    // An empty string is a prefix of every text, so without a minimum length the next check could
    // pass on nothing.
    QVERIFY2(shown.size() >= 2, qPrintable(shown));
    QVERIFY2(QString(text).remove(u' ').startsWith(shown), qPrintable(shown));
}

QString toolTipShown(QLabel& label) {
    // Sending the help event directly avoids waiting for the hover delay. An empty result means
    // that no tooltip is on the screen.
    QHelpEvent event(QEvent::ToolTip, label.rect().center(),
                     label.mapToGlobal(label.rect().center()));
    QApplication::sendEvent(&label, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

// A name too long for its label shows its start and can be read whole in the tooltip; the
// editors take no name longer than they can show usefully.
class LongNamesTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { program = std::make_unique<TestProgram>(); }
    void cleanup() {
        // The tooltip belongs to the whole application and may take a moment to go. Waiting for it
        // keeps one row's tooltip from being read as the next row's.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        program.reset();
    }

    void gridLabelsShowTheStart_data() {
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        QTest::newRow("web, 360 characters") << false << longName() << true;
        QTest::newRow("gateway, 360 characters") << true << longName() << true;
        // Not cut although it is wider than the label: the word has to be broken over several
        // lines, with no ellipsis.
        QTest::newRow("web, one word wider than the label")
            << false << QStringLiteral("Accountingserver01") << false;
        QTest::newRow("gateway, two short words") << true << QStringLiteral("Mail relay") << false;
    }
    void gridLabelsShowTheStart() {
        QFETCH(bool, gateway);
        QFETCH(QString, name);
        QFETCH(bool, cut);
        // One entry in slot 0 is enough; the URL set below matters only to the web rows, where the
        // tooltip shows it.
        program->setMon(gateway ? MonKey::NoOfGateWays : MonKey::NoOfServers, QStringLiteral("1"));
        program->setMon(
            gateway ? SlotKey(GatewayField::GateWayName, 0) : SlotKey(ServerField::MName, 0), name);
        program->setMon(SlotKey(ServerField::URL, 0), QStringLiteral("http://web.lan/"));
        QVERIFY((*program)->startUp());
        QWidget& window = gateway ? static_cast<QWidget&>((*program)->gateWayWindow())
                                  : static_cast<QWidget&>((*program)->mainWindow());
        QLabel* label = gateway ? GatewayLabel(window, 0) : ServerLabel(window, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The label keeps the name as stored.
        QCOMPARE(label->text(), name);
        checkShown(*label, name, cut);

        // The whole name in the tooltip while it is cut: on a web label above its URL.
        if (!gateway) {
            // Two moves to different points make sure the label sees the pointer move. The web
            // label's tooltip is awaited after that, before it is asked for.
            QTest::mouseMove(label, QPoint(2, 2));
            QTest::mouseMove(label);
            QTRY_VERIFY(!label->toolTip().isEmpty());
        }
        const QString tip = toolTipShown(*label);
        if (gateway) {
            // A gateway name that fits has no tooltip at all, whereas a web label still shows its
            // URL.
            QCOMPARE(tip, cut ? name : QString());
        } else {
            QCOMPARE(tip, cut ? name + QStringLiteral("\nhttp://web.lan/")
                              : QStringLiteral("http://web.lan/"));
        }
    }

    // The lines follow the label's size and font.
    void resizedOrRefontedLabelsShowAnew() {
        program->setMon(MonKey::NoOfGateWays, QStringLiteral("1"));
        program->setMon(SlotKey(GatewayField::GateWayName, 0), longName());
        QVERIFY((*program)->startUp());
        QLabel* label = GatewayLabel((*program)->gateWayWindow(), 0);
        const QStringList before = shownLines(*label);

        // No events are processed between a change and its check, so shownText has to be up to
        // date as soon as it is read. Half the width at the same height must leave fewer
        // characters.
        label->resize(label->width() / 2, label->height());
        checkShown(*label, longName(), true);
        QVERIFY(shownLines(*label).join(QString()).size() < before.join(QString()).size());

        QFont larger = label->font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        label->setFont(larger);
        // The helper measures with the label's current font, so lines laid out for the old size
        // would be too wide here.
        checkShown(*label, longName(), true);
    }

    // A name longer than the editors take is refused with a message in the program's title,
    // and nothing is stored; the dialog stays open with what was typed, to be shortened.
    void editorsRefuseLongNames_data() {
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("refused");
        // Lengths 64 and 65 sit on either side of the limit; 360 is far beyond it.
        QTest::newRow("server, add, 360") << false << false << 360 << true;
        QTest::newRow("server, edit, 65") << false << true << kLongestName + 1 << true;
        QTest::newRow("server, add, 64") << false << false << kLongestName << false;
        QTest::newRow("gateway, add, 65") << true << false << kLongestName + 1 << true;
        QTest::newRow("gateway, edit, 360") << true << true << 360 << true;
        QTest::newRow("gateway, edit, 64") << true << true << kLongestName << false;
    }
    void editorsRefuseLongNames() {
        QFETCH(bool, gateway);
        QFETCH(bool, edit);
        QFETCH(int, length);
        QFETCH(bool, refused);
        // One existing entry called Old gives edit mode something to change in slot 0 and makes
        // slot 1 the place where an added entry lands.
        program->setMon(MonKey::NoOfServers, QStringLiteral("1"));
        program->setMon(SlotKey(ServerField::MName, 0), QStringLiteral("Old"));
        program->setMon(MonKey::NoOfGateWays, QStringLiteral("1"));
        program->setMon(SlotKey(GatewayField::GateWayName, 0), QStringLiteral("Old"));
        QVERIFY((*program)->startUp());
        (*program)->state().blnEditMode = edit;
        const EntryKind kind = gateway ? EntryKind::Gateway : EntryKind::Server;
        ShowEditor(**program, kind);
        EntryEditor& editor = (*program)->editor(kind);
        const QString name(length, u'n');
        // The other fields get the same values in accepted and refused rows, so only the length of
        // the name decides the outcome.
        if (gateway) {
            Edit(editor, QStringLiteral("txtGateWayName"))->setText(name);
            Edit(editor, QStringLiteral("txtGateWayIP"))->setText(QStringLiteral("10.0.0.2"));
            Edit(editor, QStringLiteral("txtGateWayPort"))->setText(QStringLiteral("5000"));
        } else {
            Edit(editor, QStringLiteral("txtMachineName"))->setText(name);
            Edit(editor, QStringLiteral("txtIP"))->setText(QStringLiteral("10.0.0.2"));
            Edit(editor, QStringLiteral("txtURL"))->setText(QStringLiteral("http://b.lan/"));
        }
        QTest::mouseClick(
            Label(editor, gateway ? QStringLiteral("Image1") : QStringLiteral("command1")),
            Qt::LeftButton);

        const QString stored =
            program->mon(gateway ? SlotKey(GatewayField::GateWayName, edit ? 0 : 1)
                                 : SlotKey(ServerField::MName, edit ? 0 : 1));
        if (!refused) {
            QCOMPARE(stored, name);
            QVERIFY(program->dialogs->shown.isEmpty());
            return;
        }
        // After a refusal the edited slot still reads Old, or the slot for a new entry is still
        // empty, and the count stays at 1.
        QCOMPARE(stored, edit ? QStringLiteral("Old") : QString());
        QCOMPARE(program->mon(gateway ? MonKey::NoOfGateWays : MonKey::NoOfServers),
                 QStringLiteral("1"));
        QCOMPARE(program->sayThis(), QString());
        QCOMPARE(program->dialogs->shown.size(), 1);
        const ShownMessage& shown = program->dialogs->shown.first();
        // The message has to name the limit, so the user knows how far to shorten the name.
        QVERIFY2(shown.text.contains(QString::number(kLongestName)), qPrintable(shown.text));
        QCOMPARE(shown.title, QStringLiteral("Tarvik"));
        QVERIFY((*program)->editorLoaded(kind));
        QCOMPARE(Edit(editor,
                      gateway ? QStringLiteral("txtGateWayName") : QStringLiteral("txtMachineName"))
                     ->text(),
                 name);
    }

private:
    // Rebuilt by init() for each test and each data row, so stored entries and recorded dialogs do
    // not carry over.
    std::unique_ptr<TestProgram> program;
};

QTEST_MAIN(LongNamesTest)
#include "tst_longnames.moc"
