// Shows the gateway window and the gateway editor with sample gateways on the running display
// and saves what the screen shows of them, for the pictures in docs/ (name@2x.png on a
// display scaled twice). scripts/shots runs it under Xvfb at both scales:
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bin/gateway_window_shot docs
#include "GatewayTestKit.h"
#include "editors/frmNewgateWay.h"
#include "support/WindowShot.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

using namespace tarvik;
using namespace tarvik::test;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(folder);

    TestProgram program;
    QList<GatewaySetting> gateways;
    const QStringList names = {QStringLiteral("Core Router"), QStringLiteral("Billing"),
                               QStringLiteral("Mail Relay"), QStringLiteral("VPN"),
                               QStringLiteral("Branch Link")};
    for (int slot = 0; slot < names.size(); ++slot) {
        gateways.append(
            {names[slot], QStringLiteral("192.168.20.%1").arg(slot + 1), QStringLiteral("5000")});
    }
    StoreGateways(program, gateways);
    FrmGateWay& window = QuietGatewayWindow(program);
    // Every gateway answers but the second, which has been down for 2:05.
    program.clock->advance(-125);
    window.monitor().sendRound();
    program->state().blnGateAnswered.fill(true);
    program->state().blnGateAnswered[1] = false;
    window.monitor().evaluate();
    program.clock->advance(125);
    window.monitor().sendRound();
    program->state().blnGateAnswered.fill(true);
    program->state().blnGateAnswered[1] = false;
    window.monitor().evaluate();
    program.clock->advance(20);
    window.lblGateWay_Click(1);
    window.tmrUpdater_Timer();
    // A manual ping of the selected gateway's address, answered in 2 ms.
    program.echo->answer(0, 2);
    Edit(window, QStringLiteral("txtPingThis"))->setText(QStringLiteral("192.168.20.2"));
    window.pingClicked();
    // The answer comes on the window's thread once the echo is done.
    if (!QTest::qWaitFor(
            [&window] { return !Label(window, QStringLiteral("lblPStats2"))->text().isEmpty(); })) {
        std::fprintf(stderr, "the manual ping did not end\n");
    }
    CentreBanner(window);

    bool ok = SaveWindowShot(window, folder);
    program->state().blnEditMode = true;
    ShowEditor(*program, EntryKind::Gateway);
    ok = SaveWindowShot(program->gatewayEditor(), folder) && ok;
    if (!ok) {
        std::fprintf(stderr, "could not take the pictures\n");
        return 1;
    }
    return 0;
}
