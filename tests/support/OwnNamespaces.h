#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStandardPaths>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <vector>

namespace tarvik::test {

// A test that needs namespaces of its own (a mount it may change, a loopback of its own) runs
// itself again under unshare; the variable tells the second run that it is inside.
inline const char* const kInsideVariable = "TARVIK_TEST_IN_NAMESPACE";

inline bool InsideOwnNamespaces() {
    return qEnvironmentVariableIsSet(kInsideVariable);
}

// Runs this test again under unshare with the given options; returns only when that fails.
inline int RunAgainInside(const QString& unshare, const QStringList& options, int argc,
                          char* argv[]) {
    ::setenv(kInsideVariable, "1", 1);
    QList<QByteArray> words{"unshare"};
    for (const QString& option : options) {
        words << option.toLatin1();
    }
    std::vector<char*> arguments;
    for (QByteArray& word : words) {
        arguments.push_back(word.data());
    }
    arguments.insert(arguments.end(), argv, argv + argc);
    arguments.push_back(nullptr);
    ::execv(QFile::encodeName(unshare).constData(), arguments.data());
    std::perror("unshare");
    return 1;
}

// Runs the test again inside a mount namespace of its own, where it may mount small and
// read-only disks without touching the machine's, when it can (as root, with unshare);
// returns only when it runs as it is, where the tests that need a mount are skipped.
inline std::optional<int> RunInOwnMountNamespace(int argc, char* argv[]) {
    if (InsideOwnNamespaces() || ::geteuid() != 0) {
        return std::nullopt;
    }
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        return std::nullopt;
    }
    return RunAgainInside(
        unshare, {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private")},
        argc, argv);
}

} // namespace tarvik::test
