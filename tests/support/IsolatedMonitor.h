#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace tarvik::test {

// The built monitor run as a user would run it, but in folders of its own: a copy of the
// executable in <root>/bin (its log files land beside it), and its own XDG config, state and
// runtime folders. Nothing of the user who runs the tests is read or written.
class IsolatedMonitor final {
public:
    IsolatedMonitor() = default;
    ~IsolatedMonitor() { stop(); }
    IsolatedMonitor(const IsolatedMonitor&) = delete;
    IsolatedMonitor& operator=(const IsolatedMonitor&) = delete;

    // Makes the folders and copies the executable; false when that fails.
    bool prepare(const QString& builtMonitor);
    // Starts the monitor on a Qt platform (offscreen unless told: "xcb" for the display the
    // test runs on); false when it does not start.
    bool start(const QString& platform = QStringLiteral("offscreen"));
    // Kills the monitor if it still runs and waits for it to end.
    void stop();
    // The whole lines the monitor has written on its standard error so far, less what the
    // platform says of itself on a test machine (no tray, no sound card).
    QString standardError();
    // All of it.
    QString fullStandardError();

    QString configFolder() const { return root_.path() + QStringLiteral("/config"); }
    QString binFolder() const { return root_.path() + QStringLiteral("/bin"); }
    QString runtimeFolder() const { return root_.path() + QStringLiteral("/runtime"); }
    // A value of section Mon of the monitor's settings, read as another process reads it.
    QString mon(const QString& key) const;
    // Stores a value of section Mon as another process stores it.
    void setMon(const QString& key, const QString& value) const;
    // The sentence last handed to the speaker.
    QString sayThis() const;
    // The lines of every log file the monitor wrote.
    QStringList logLines() const;

    QProcess process;
    // The monitor's command-line arguments, e.g. --headless.
    QStringList arguments;
    // Changes made to the monitor's environment after start() has set its own.
    std::function<void(QProcessEnvironment&)> adjustEnvironment;

private:
    QTemporaryDir root_;
    QString all_;
    QString pending_;
    QString errors_;
};

} // namespace tarvik::test
