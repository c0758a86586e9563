// Writes keys into a settings store from a process of its own, for the store's
// cross-process tests: store_writer <root> <section> <prefix> <count> [value].
// It prints "wrote <key>" after each write has returned.
#include "core/platform/IniSettingsStore.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: store_writer root section prefix count [value]\n");
        return 2;
    }
    tarvik::IniSettingsStore store(args[1]);
    const int count = args[4].toInt();
    const QString value = args.size() > 5 ? args[5] : QStringLiteral("value");
    for (int i = 0; i < count; ++i) {
        const QString key = args[3] + QString::number(i);
        if (!store.setValue(QStringLiteral("Quorlin"), args[2], key, value + QString::number(i))) {
            return 1;
        }
        std::printf("wrote %s\n", qPrintable(key));
        std::fflush(stdout);
    }
    return 0;
}
