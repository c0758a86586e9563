#include "WavVoice.h"

#include "Console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarvik {
namespace {

// A RIFF header of a WAV file is 44 bytes: a file no longer than that holds no sound.
constexpr qint64 kWavHeaderBytes = 44;

} // namespace

WavVoice::WavVoice(const QString& espeak, QString folder)
    : ProcessVoice(espeak, {}), folder_(std::move(folder)) {
    static const QRegularExpression number(QStringLiteral("^(\\d+)\\.wav$"));
    const QStringList names = QDir(folder_).entryList({QStringLiteral("*.wav")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = number.match(name);
        bool ok = false;
        const quint64 taken = match.captured(1).toULongLong(&ok);
        if (match.hasMatch() && ok && taken >= next_) {
            next_ = taken + 1;
        }
    }
}

QString WavVoice::name() const {
    return QStringLiteral("WAV files in %1, from %2")
        .arg(folder_, QFileInfo(numbered(next_)).fileName());
}

QStringList WavVoice::argumentsFor(const QString& sentence) const {
    return {QStringLiteral("-w"), partial(), QStringLiteral("--"), sentence};
}

void WavVoice::ended(bool succeeded) {
    const QString written = partial();
    if (!succeeded || QFileInfo(written).size() <= kWavHeaderBytes) {
        // espeak-ng says so on its standard error but exits with 0 when it cannot write.
        PrintError(QStringLiteral("no sound written for %1").arg(numbered(next_)));
        QFile::remove(written);
        return;
    }
    // Someone else may have taken the number meanwhile.
    while (QFileInfo::exists(numbered(next_))) {
        ++next_;
    }
    if (!QFile::rename(written, numbered(next_))) {
        PrintError(QStringLiteral("cannot name %1 %2").arg(written, numbered(next_)));
        QFile::remove(written);
        return;
    }
    PrintLine(QStringLiteral("wrote %1").arg(numbered(next_)));
    ++next_;
}

QString WavVoice::numbered(quint64 number) const {
    return folder_ + QStringLiteral("/%1.wav").arg(number, 4, 10, QChar(u'0'));
}

QString WavVoice::partial() const {
    return folder_ + QStringLiteral("/.next.wav.part");
}

} // namespace tarvik
