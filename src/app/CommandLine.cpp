/*
 * Turns the argument list into a CommandLine value and holds the help text and the date reading
 * that go with it. ReadCommandLine goes through the arguments once, left to right, stepping over
 * windowing options by the span WindowingOptionSpan reports. Export settings gather in a local
 * request, which reaches the result only when the checks after the loop find no conflict. Problems
 * come back as text in the error field; nothing here prints or ends the process.
 */
#include "app/CommandLine.h"

namespace tarvik {
namespace {

// Options Qt reads itself before the program sees them, with one dash or two; those that take
// a value take the next argument, or one after "=".
const QStringList kWindowingOptionsWithValue{QStringLiteral("platform"),
                                             QStringLiteral("platformpluginpath"),
                                             QStringLiteral("platformtheme"),
                                             QStringLiteral("plugin"),
                                             QStringLiteral("qwindowgeometry"),
                                             QStringLiteral("qwindowicon"),
                                             QStringLiteral("qwindowtitle"),
                                             QStringLiteral("session"),
                                             QStringLiteral("display"),
                                             QStringLiteral("geometry"),
                                             QStringLiteral("style"),
                                             QStringLiteral("stylesheet"),
                                             QStringLiteral("name"),
                                             QStringLiteral("title"),
                                             QStringLiteral("visual"),
                                             QStringLiteral("qmljsdebugger")};
const QStringList kWindowingFlags{QStringLiteral("reverse"), QStringLiteral("nograb"),
                                  QStringLiteral("dograb"),  QStringLiteral("widgetcount"),
                                  QStringLiteral("sync"),    QStringLiteral("testability")};

// How many arguments a windowing option spans (1 or 2); 0 when the argument is not one.
int WindowingOptionSpan(const QString& argument) {
    if (!argument.startsWith(u'-')) {
        return 0;
    }
    // One or two dashes lead to the same name, so -style and --style both look up "style".
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    // An attached value makes the option a single argument: -style=fusion has its sign at index 5,
    // leaves "style" and spans 1. A flag given a value, such as -sync=1, is not in the list
    // searched here and yields 0.
    if (const qsizetype equals = name.indexOf(u'='); equals > 0) {
        return kWindowingOptionsWithValue.contains(name.left(equals)) ? 1 : 0;
    }
    if (kWindowingFlags.contains(name)) {
        return 1;
    }
    // The 2 is given without knowing whether a value follows. When -platform is the last argument,
    // the caller's index simply passes the end and the loop stops.
    return kWindowingOptionsWithValue.contains(name) ? 2 : 0;
}

} // namespace

QString CommandLineHelp() {
    return QStringLiteral(
        "Usage: tarvik [--headless]\n"
        "       tarvik --export-history FILE [--since DATE] [--until DATE]\n"
        "\n"
        "Watches web servers and gateway services from the notification area.\n"
        "\n"
        "Options:\n"
        "  --headless              Monitor without windows, tray or display.\n"
        "  --export-history FILE   Write the history of checks as CSV to FILE (- for\n"
        "                          standard output) and exit.\n"
        "  --since DATE            Export from DATE (yyyy-MM-dd or ISO 8601 date-time).\n"
        "  --until DATE            Export up to DATE, the whole day for a date.\n"
        "  -h, --help              Show this help and exit.\n"
        "  --version               Show the version and exit.\n"
        "\n"
        "Qt's windowing options (-platform, -display, -style and the like) are passed on.\n");
}

QDateTime ReadDateArgument(const QString& text, bool endOfDay) {
    const QString trimmed = text.trimmed();
    const QDate day = QDate::fromString(trimmed, Qt::ISODate);
    // A date-time also begins with a readable date, so the length tells them apart: 2024-03-05 has
    // ten characters, while 2024-03-05T08:30 is longer and goes on to the date-time reading.
    if (day.isValid() && trimmed.size() == 10) {
        return endOfDay ? day.endOfDay() : day.startOfDay();
    }
    QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    return moment.isValid() ? moment : QDateTime();
}

// More than one field can be set: --headless --help returns with both true, and an error can stand
// beside headless. A caller has to look at help, version and error before acting on headless.
CommandLine ReadCommandLine(const QStringList& arguments) {
    CommandLine read;
    HistoryExportRequest request;
    bool exporting = false;
    bool bounded = false;
    // Index 0 is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            // Returns at once, so what follows is not examined: --help --bogus shows the help,
            // while --bogus --help is an error.
            read.help = true;
            return read;
        }
        if (option == QLatin1String("--version")) {
            read.version = true;
            return read;
        }
        if (option == QLatin1String("--headless")) {
            read.headless = true;
            continue;
        }
        const bool known = option == QLatin1String("--export-history") ||
                           option == QLatin1String("--since") || option == QLatin1String("--until");
        if (!known) {
            if (const int span = WindowingOptionSpan(option); span > 0) {
                // The loop's own increment covers the option itself, so only the rest of the span
                // is added: 1 for -platform xcb, 0 for -style=fusion.
                i += span - 1;
                continue;
            }
            read.error = (option.startsWith(u'-') ? QStringLiteral("unknown option ")
                                                  : QStringLiteral("unexpected argument ")) +
                         option + QStringLiteral("; see --help");
            return read;
        }
        if (i + 1 >= arguments.size()) {
            read.error = option + QStringLiteral(" needs a value");
            return read;
        }
        // The value is taken as it stands, even with a leading dash, which lets - name standard
        // output. The option refers to the list element and not to the index, so it still names
        // the right text after the step.
        const QString value = arguments.at(++i);
        if (option == QLatin1String("--export-history")) {
            exporting = true;
            request.file = value;
            continue;
        }
        const bool until = option == QLatin1String("--until");
        const QDateTime moment = ReadDateArgument(value, until);
        if (!moment.isValid()) {
            read.error = QStringLiteral("%1 %2: not a date (yyyy-MM-dd) or an ISO 8601 date-time")
                             .arg(option, value);
            return read;
        }
        (until ? request.until : request.since) = moment;
        // Noted for either bound and judged after the loop, so --until may come before
        // --export-history.
        bounded = true;
    }
    // These checks wait until all arguments are read because the options may come in any order.
    // The first that applies decides the message.
    if (exporting && read.headless) {
        read.error = QStringLiteral("--headless and --export-history go separately");
    } else if (bounded && !exporting) {
        read.error = QStringLiteral("--since and --until go with --export-history FILE");
    } else if (exporting && request.file.isEmpty()) {
        read.error = QStringLiteral("--export-history needs a file name, or - for standard output");
    } else if (exporting && request.since.isValid() && request.until.isValid() &&
               request.until < request.since) {
        // Compared only when both bounds were given, since a missing one leaves its side open. The
        // same day for both passes: it runs from the day's start to its end.
        read.error = QStringLiteral("--until is before --since");
    } else if (exporting) {
        // The one place the request is handed over, so a filled exportHistory means a file name is
        // present and the bounds are in order.
        read.exportHistory = request;
    }
    return read;
}

} // namespace tarvik
