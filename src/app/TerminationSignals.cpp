/*
 * A signal's number travels as one byte through a pipe: OnSignal writes it, the notifier wakes the
 * event loop, and readPipe drains it and emits terminationRequested. The pipe's ends are file-wide
 * because a signal handler is given no object. The constructor fills them before it installs the
 * handlers, and the destructor restores the default handling before it closes them.
 */
#include "app/TerminationSignals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarvik {
namespace {

// The pipe's ends; -1 while no object listens.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;

void OnSignal(int number) {
    // write may change errno, and the interrupted code may be about to read its own value.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    if (writeEnd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        problem_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT}) {
        if (sigaction(number, &action, nullptr) != 0) {
            problem_ = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    notifier_ = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

// A signal from now on ends the process the default way.
TerminationSignals::~TerminationSignals() {
    if (!notifier_) {
        return;
    }
    for (const int number : {SIGTERM, SIGINT}) {
        std::signal(number, SIG_DFL);
    }
    notifier_.reset();
    const int write = writeEnd;
    writeEnd = -1;
    ::close(write);
    ::close(readEnd);
    readEnd = -1;
}

void TerminationSignals::readPipe() {
    unsigned char byte = 0;
    // The pipe does not block, so the loop ends once it is empty. SIGTERM and SIGINT waiting
    // together give two emissions, with 15 and 2.
    while (::read(readEnd, &byte, 1) == 1) {
        Q_EMIT terminationRequested(byte);
    }
}

} // namespace tarvik
