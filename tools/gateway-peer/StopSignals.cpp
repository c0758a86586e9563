/*
 * Turns SIGTERM and SIGINT into an orderly end of the event loop. A signal handler may call very
 * little, so it only writes a byte to a pipe, and a socket notifier on the other end calls quit()
 * from the loop. The pipe is global, so only one object may exist at a time.
 */
#include "StopSignals.h"

#include <QCoreApplication>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tarvik {
namespace {

constexpr std::array<int, 2> kStopSignals = {SIGTERM, SIGINT};

// The pipe's ends; the write end is all the handler touches.
int pipeEnds[2] = {-1, -1};

void stopRequested(int) {
    // The interrupted code may be about to read errno.
    const int saved = errno;
    const char byte = 0;
    // A full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals() {
    // If this fails, no handlers are installed and the signals keep their earlier effect.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [] {
        char bytes[16];
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = stopRequested;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kStopSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    if (!notifier_) {
        return;
    }
    // The default actions return before the pipe closes, so no handler writes to a closed
    // descriptor.
    for (const int signal : kStopSignals) {
        std::signal(signal, SIG_DFL);
    }
    notifier_.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

} // namespace tarvik
