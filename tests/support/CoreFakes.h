#pragma once

#include "core/platform/Beeper.h"
#include "core/platform/Clock.h"
#include "core/platform/Dialogs.h"
#include "core/platform/HttpFetcher.h"
#include "core/platform/IcmpEcho.h"
#include "core/platform/Launcher.h"
#include "core/platform/Notifier.h"
#include "core/platform/SingleInstance.h"
#include "core/platform/SocketLibrary.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QWaitCondition>
#include <algorithm>
#include <deque>

// Doubles of the seams of the base library, for tests with or without windows.
namespace tarvik::test {

// A clock that stands still until a test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0)))
        : now_(std::move(start)) {}
    QDateTime now() const override { return now_; }
    qint64 steadyMs() const override { return steadyMs_; }
    // A change of the wall clock: the steady count stays.
    void set(const QDateTime& moment) { now_ = moment; }
    void advance(int seconds) { advanceMs(qint64{seconds} * 1000); }
    void advanceMs(qint64 ms) {
        now_ = now_.addMSecs(ms);
        steadyMs_ += ms;
    }

private:
    QDateTime now_;
    qint64 steadyMs_ = 0;
};

struct ShownMessage {
    QString text;
    DialogButtons buttons;
    DialogIcon icon;
    QString title;
};

// Records every message box and answers with queued answers (OK when none is queued).
class FakeDialogs final : public Dialogs {
public:
    DialogAnswer message(const QString& text, DialogButtons buttons, DialogIcon icon,
                         const QString& title) override {
        shown.append({text, buttons, icon, title});
        if (answers.empty()) {
            return DialogAnswer::Ok;
        }
        const DialogAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Answers the questions asked from the front of texts; nothing (cancelled) when empty.
    std::optional<QString> askText(const QString& prompt, qsizetype /*maxLength*/,
                                   const QString& /*title*/) override {
        asked.append(prompt);
        if (texts.isEmpty()) {
            return std::nullopt;
        }
        return texts.takeFirst();
    }
    QList<ShownMessage> shown;
    std::deque<DialogAnswer> answers;
    QStringList asked;
    QStringList texts;
};

class FakeBeeper final : public Beeper {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

class FakeSingleInstance final : public SingleInstance {
public:
    Claim claim() override { return result; }
    QString problem() const override { return QStringLiteral("no lock for you"); }
    Claim result = Claim::Acquired;
};

// Answers fetches from a table of URL to result; URLs not in it fail.
class FakeHttpFetcher final : public HttpFetcher {
public:
    FetchResult fetch(const QString& url) override {
        requested.append(url);
        return results.value(url, FetchResult{false, {}, QStringLiteral("unknown URL")});
    }
    void cancel() override { ++cancels; }
    QHash<QString, FetchResult> results;
    QStringList requested;
    int cancels = 0;
};

// Records every command started; starts nothing. Fails with the queued error, if any.
class FakeLauncher final : public Launcher {
public:
    LaunchResult start(const Command& command, LaunchWindow window) override {
        started.append(command);
        windows.append(window);
        if (!failure.isEmpty()) {
            return {false, failure, {}};
        }
        return {true, {}, {}};
    }
    QList<Command> started;
    QList<LaunchWindow> windows;
    QString failure;
};

// Answers every echo with the reply set here, and records the addresses it was sent to.
// Echoes may come from any thread. Held, an echo waits until released, or at most as long
// as a real one would, so a test of a program that waits for it on its own thread ends.
class FakeIcmpEcho final : public IcmpEcho {
public:
    int SendEcho(qint32 address, QByteArrayView data, int timeoutMs, EchoReply& reply) override {
        QMutexLocker lock(&mutex_);
        addresses_.append(address);
        ++waiting_;
        const QDeadlineTimer deadline(holdMs_ < 0 ? timeoutMs : std::min(holdMs_, timeoutMs));
        while (held_ && !deadline.hasExpired()) {
            released_.wait(&mutex_, deadline);
        }
        --waiting_;
        reply.Status = answer_.Status;
        if (answer_.Status == 0) {
            reply.Address = address;
            reply.RoundTripTime = answer_.RoundTripTime;
            reply.DataSize = static_cast<qint16>(data.size());
            reply.Data = data.toByteArray();
            return 1;
        }
        return 0;
    }
    void answer(qint32 status, qint32 roundTripTime = 0) {
        QMutexLocker lock(&mutex_);
        answer_.Status = status;
        answer_.RoundTripTime = roundTripTime;
    }
    QList<qint32> addresses() const {
        QMutexLocker lock(&mutex_);
        return addresses_;
    }
    // Echoes from now on wait for release(), or at most this long when given.
    void hold(int atMostMs = -1) {
        QMutexLocker lock(&mutex_);
        held_ = true;
        holdMs_ = atMostMs;
    }
    void release() {
        QMutexLocker lock(&mutex_);
        held_ = false;
        released_.wakeAll();
    }
    // How many echoes wait now.
    int waiting() const {
        QMutexLocker lock(&mutex_);
        return waiting_;
    }

private:
    mutable QMutex mutex_;
    QWaitCondition released_;
    EchoReply answer_;
    QList<qint32> addresses_;
    bool held_ = false;
    int holdMs_ = -1;
    int waiting_ = 0;
};

// A socket library that starts and cleans up without a word.
class FakeSocketLibrary final : public SocketLibrary {
public:
    int startup(quint16, SocketStartupData& data) override {
        data.wVersion = 0x0101;
        data.iMaxSockets = 100;
        return 0;
    }
    int cleanup() override { return 0; }
};

struct ShownNotification {
    QString entry;
    QString title;
    QString body;
};

// Records every notification; shows none.
class FakeNotifier final : public Notifier {
public:
    void notify(const QString& entry, const QString& title, const QString& body) override {
        shown.append({entry, title, body});
    }
    QList<ShownNotification> shown;
};
} // namespace tarvik::test
