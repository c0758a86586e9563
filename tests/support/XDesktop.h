#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <optional>

namespace tarvik::test {

// The built monitor's windows on a virtual X display, seen and driven with xdotool as an
// operator sees and drives them.

struct ScreenWindow {
    QString id;
    QRect frame;
    QString name;
};

inline QString Xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The numbers of an xdotool command's --shell output, by name.
inline QHash<QString, int> ShellValues(const QStringList& arguments) {
    QHash<QString, int> values;
    for (const QString& line : Xdotool(arguments).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList pair = line.split(u'=');
        if (pair.size() == 2) {
            values.insert(pair[0], pair[1].toInt());
        }
    }
    return values;
}

// Whether the virtual display answers yet: a program started before it does cannot connect.
inline bool DisplayAnswers() {
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The monitor's windows that are on the screen now.
inline QList<ScreenWindow> VisibleWindows() {
    QList<ScreenWindow> windows;
    const QStringList ids = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--class"), QStringLiteral("tarvik")})
                                .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        const QHash<QString, int> values =
            ShellValues({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        const QString name = Xdotool({QStringLiteral("getwindowname"), id}).trimmed();
        windows.append(
            {id,
             QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                   values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT"))),
             name});
    }
    return windows;
}

inline std::optional<ScreenWindow>
FindWindow(const std::function<bool(const ScreenWindow&)>& wanted) {
    for (const ScreenWindow& window : VisibleWindows()) {
        if (wanted(window)) {
            return window;
        }
    }
    return std::nullopt;
}

// A monitor window, the only ones wider than 300 pixels.
inline std::optional<ScreenWindow> MonitorWindowOnScreen() {
    return FindWindow([](const ScreenWindow& w) { return w.frame.width() > 300; });
}

inline std::optional<ScreenWindow> WindowNamed(const QString& name) {
    return FindWindow([&name](const ScreenWindow& w) { return w.name == name; });
}

inline QPoint PointerAt() {
    const QHash<QString, int> values =
        ShellValues({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    return {values.value(QStringLiteral("X"), -1), values.value(QStringLiteral("Y"), -1)};
}

inline void ClickAt(const QPoint& point, int button, int repeat = 1) {
    // A synchronous move to where the pointer already is waits for a motion that never comes.
    if (PointerAt() != point) {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                 QString::number(point.y())});
    }
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat),
             QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button)});
}

inline void PressKeys(const QStringList& names) {
    Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} +
            names);
}

// An XEmbed tray along the screen's top edge, at its right end.
inline bool StartXEmbedTray(QProcess& tray) {
    tray.start(QStringLiteral("trayer"),
               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                QStringLiteral("false")});
    return tray.waitForStarted();
}

// The docked tray icon: a small window of the monitor at the top edge, where the tray is.
inline std::optional<ScreenWindow> TrayIcon() {
    return FindWindow([](const ScreenWindow& w) {
        return w.frame.width() > 0 && w.frame.width() <= 64 && w.frame.top() < 64;
    });
}

// The main window's frame on the screen, shown with a double-click on the tray icon unless it
// is on the screen already; empty when it does not come within the patience.
inline QRect ShowMonitorWindow(int patienceMs = 30000) {
    if (const auto shown = MonitorWindowOnScreen()) {
        return shown->frame;
    }
    if (const auto icon = TrayIcon()) {
        ClickAt(icon->frame.center(), 1, 2);
    }
    for (QDeadlineTimer deadline(patienceMs); !deadline.hasExpired(); QTest::qWait(250)) {
        if (const auto shown = MonitorWindowOnScreen()) {
            return shown->frame;
        }
    }
    return {};
}

// Answers a message box with its default button.
inline void Confirm(const ScreenWindow& box) {
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box.id});
    PressKeys({QStringLiteral("Return")});
}

// A point of a 9270 by 6210 twips monitor window on the screen, given in twips.
inline QPoint AtTwips(const QRect& window, int x, int y) {
    return {window.left() + x * window.width() / 9270, window.top() + y * window.height() / 6210};
}

} // namespace tarvik::test
