#pragma once

#include "ProcessVoice.h"

namespace tarvik {

// Writes each sentence with espeak-ng to the next numbered WAV file of a folder: 0001.wav,
// 0002.wav and so on, after the highest number the folder already holds, so that nothing is
// overwritten. A file is written under a hidden name and takes its number only once it is
// complete, so whoever watches the folder never reads half a file.
class WavVoice final : public ProcessVoice {
    Q_OBJECT
public:
    WavVoice(const QString& espeak, QString folder);

    QString name() const override;

protected:
    QStringList argumentsFor(const QString& sentence) const override;
    void ended(bool succeeded) override;

private:
    QString numbered(quint64 number) const;
    QString partial() const;

    QString folder_;
    quint64 next_ = 1;
};

} // namespace tarvik
