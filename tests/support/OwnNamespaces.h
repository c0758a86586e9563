#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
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

} // namespace tarvik::test
