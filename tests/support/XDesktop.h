#pragma once

#include <QHash>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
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
        QHash<QString, int> values;
        const QStringList lines =
            Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id})
                .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList pair = line.split(u'=');
            if (pair.size() == 2) {
                values.insert(pair[0], pair[1].toInt());
            }
        }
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

inline void ClickAt(const QPoint& point, int button, int repeat = 1) {
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
             QString::number(repeat), QStringLiteral("--delay"), QStringLiteral("80"),
             QString::number(button)});
}

inline void PressKeys(const QStringList& names) {
    Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} +
            names);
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
