// Another process for the store's cross-process tests.
//   store_writer <root> <section> <prefix> <count> [value]
// writes keys into a settings store and prints "wrote <key>" once each is in the file.
//   store_writer --hold-lock <root>
// holds the store's lock, as another program might, prints "locked", and lets go when its
// standard input closes.
#include "core/EntryKeys.h"
#include "core/platform/IniSettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// How long a write waits for the other writers of a test: far beyond their turns.
constexpr int kLockWaitMs = 30000;

int holdLock(const QString& root) {
    const QString lock =
        tarvik::IniSettingsStore(root).filePath(tarvik::kApplication) + QStringLiteral(".lock");
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        std::perror("store_writer: lock");
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--hold-lock")) {
        return holdLock(args[2]);
    }
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: store_writer root section prefix count [value]\n"
                             "       store_writer --hold-lock root\n");
        return 2;
    }
    tarvik::IniSettingsStore store(args[1]);
    const int count = args[4].toInt();
    const QString value = args.size() > 5 ? args[5] : QStringLiteral("value");
    for (int i = 0; i < count; ++i) {
        const QString key = args[3] + QString::number(i);
        // This program has no event loop for the store to try again from: when another
        // writer holds the lock, it waits its turn here.
        if (!store.setValue(tarvik::kApplication, args[2], key, value + QString::number(i)) &&
            !store.writeWaitingValues(kLockWaitMs)) {
            return 1;
        }
        std::printf("wrote %s\n", qPrintable(key));
        std::fflush(stdout);
    }
    return 0;
}
