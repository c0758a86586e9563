/*
 * Builds the voice for the chosen way and checks beforehand what it needs: a program that can be
 * run, a folder that can be written, or a service that answers. Each failure is printed here, and
 * the caller sees only an empty voice pointer. Only the speech service is given a fallback.
 */
#include "VoiceChoice.h"

#include "Console.h"
#include "DispatcherVoice.h"
#include "ProcessVoice.h"
#include "WavVoice.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvik {
namespace {

// A program named alone is looked for on the PATH; with a folder, it is taken as it is.
QString findProgram(const QString& program) {
    if (program.contains(u'/')) {
        const QFileInfo file(program);
        // The path is made absolute, so "./say" chosen in /opt/a becomes /opt/a/say. An empty
        // result means not found, as it does from findExecutable().
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

QString findEspeak() {
    return QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
}

ChosenVoice commandVoice(const SpeakerOptions& options) {
    const QString program = findProgram(options.program);
    if (program.isEmpty()) {
        PrintError(QStringLiteral("cannot find the program %1").arg(options.program));
        return {};
    }
    return {nullptr, std::make_unique<ProcessVoice>(program, options.leading)};
}

ChosenVoice wavVoice(const SpeakerOptions& options) {
    const QString folder = QDir::cleanPath(QDir(options.folder).absolutePath());
    const QString espeak = findEspeak();
    if (espeak.isEmpty()) {
        PrintError(QStringLiteral("--wav needs espeak-ng, which is not installed"));
        return {};
    }
    // mkpath() also succeeds when the folder is already there, so writability is asked separately.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
        PrintError(QStringLiteral("cannot write WAV files in %1").arg(folder));
        return {};
    }
    return {nullptr, std::make_unique<WavVoice>(espeak, folder)};
}

// The speech service, which hands a sentence it will not take to espeak-ng; espeak-ng alone
// when no service answers.
ChosenVoice speechVoice() {
    ChosenVoice chosen;
    const QString espeak = findEspeak();
    if (!espeak.isEmpty()) {
        // The "--" ends espeak-ng's options, so a sentence that starts with a dash is spoken and
        // not parsed.
        chosen.fallback = std::make_unique<ProcessVoice>(espeak, QStringList{QStringLiteral("--")});
    }
    // The raw pointer stays valid when the result is moved, because only ownership changes hands.
    // ChosenVoice declares the fallback first, so it is destroyed last.
    auto dispatcher = std::make_unique<DispatcherVoice>(chosen.fallback.get());
    QString why;
    if (dispatcher->open(&why)) {
        chosen.voice = std::move(dispatcher);
    } else if (chosen.fallback) {
        PrintError(
            QStringLiteral("no speech service answers (%1); speaking through espeak-ng").arg(why));
        // Leaves the fallback empty: espeak-ng is now the voice itself. The unconnected dispatcher
        // still points at it, but is destroyed on return without speaking.
        chosen.voice = std::move(chosen.fallback);
    } else {
        PrintError(QStringLiteral("no speech service answers (%1) and espeak-ng is not installed")
                       .arg(why));
    }
    return chosen;
}

} // namespace

ChosenVoice ChooseVoice(const SpeakerOptions& options) {
    switch (options.way) {
    case SpeakerOptions::Way::Command:
        return commandVoice(options);
    case SpeakerOptions::Way::Wav:
        return wavVoice(options);
    case SpeakerOptions::Way::Speech:
        break;
    }
    return speechVoice();
}

} // namespace tarvik
