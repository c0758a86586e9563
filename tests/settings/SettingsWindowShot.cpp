// Shows the settings window over a sample settings file, with one quiet-hours value that
// cannot be used, on the running display and saves its picture, for the pictures in docs/
// (settings-window@2x.png on a display scaled twice). scripts/shots runs it under Xvfb at
// both scales:
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bin/settings_window_shot docs
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"
#include "settings/SettingsWindow.h"
#include "support/WindowShot.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

using namespace tarvik;
using namespace tarvik::test;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(folder);

    QTemporaryDir config;
    IniSettingsStore store(config.path());
    const QStringList servers{QStringLiteral("Intranet"), QStringLiteral("Mail"),
                              QStringLiteral("Shop")};
    for (int slot = 0; slot < servers.size(); ++slot) {
        store.setValue(kApplication, kMonSection, SlotKey(ServerField::MName, slot), servers[slot]);
    }
    store.setValues(kApplication, kMonSection,
                    {{MonKey::NoOfServers, QString::number(servers.size())},
                     {MonKey::NoOfGateWays, QStringLiteral("1")},
                     {SlotKey(GatewayField::GateWayName, 0), QStringLiteral("Branch office")},
                     {MonKey::ServerFailuresBeforeAlarm, QStringLiteral("2")},
                     {MonKey::GateWayFailuresBeforeAlarm, QStringLiteral("3")},
                     {MonKey::QuietHours, QStringLiteral("Sun 02:00-04:00")},
                     {SlotKey(ServerField::QuietHours, 1), QStringLiteral("Mon-Fri 22:00-06:00")},
                     {SlotKey(ServerField::QuietHours, 2), QStringLiteral("Sat-Sun 25:00-26:00")},
                     {MonKey::MetricsListen, QStringLiteral("127.0.0.1:9617")}});

    SettingsWindow window(store, [] { return QString(); });
    window.setObjectName(QStringLiteral("settings-window"));
    window.load();
    window.resize(window.sizeHint());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the settings window did not show\n");
        return 1;
    }
    QTest::qWait(200);
    // The window's own picture: at twice the scale it is larger than the virtual screen,
    // which would cut a grab of the screen.
    const QString path = ShotPath(window, folder, window.objectName());
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
