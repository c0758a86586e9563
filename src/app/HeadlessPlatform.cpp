#include "app/Platform.h"
#include "core/ProblemReport.h"

namespace tarvik {
namespace {

// Nobody is there to answer: the message is written on standard error, and a question is
// answered with its safe choice.
class StandardErrorDialogs final : public Dialogs {
public:
    DialogAnswer message(const QString& text, DialogButtons buttons, DialogIcon,
                         const QString&) override {
        say_(text);
        return buttons == DialogButtons::Ok ? DialogAnswer::Ok : DialogAnswer::Cancel;
    }

private:
    ProblemReport say_ = StandardErrorReport(QStringLiteral("headless"));
};

// A server has no one at it to hear a bell; the spoken warnings go through the speaker.
class SilentBeeper final : public Beeper {
public:
    void beep() override {}
};

// There is no desktop to show a notification on.
class NoNotifier final : public Notifier {
public:
    void notify(const QString&, const QString&, const QString&) override {}
};

} // namespace

Platform MakeHeadlessPlatform() {
    Platform platform = MakeLinuxParts();
    platform.dialogs = std::make_unique<StandardErrorDialogs>();
    platform.beeper = std::make_unique<SilentBeeper>();
    platform.notifier = std::make_unique<NoNotifier>();
    return platform;
}

} // namespace tarvik
