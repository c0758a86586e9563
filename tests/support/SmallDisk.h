#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <sys/mount.h>

namespace tarvik::test {

// A tmpfs mounted for a test, taken away again when the test ends.
class SmallDisk final {
public:
    explicit SmallDisk(QString folder) : folder_(std::move(folder)) {}
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // flags as mount(2) takes them: MS_RDONLY for a disk nothing can be written to.
    bool mount(qint64 bytes, unsigned long flags = 0) {
        options_ = "size=" + QByteArray::number(bytes);
        mounted_ =
            QDir().mkpath(folder_) && ::mount("tarvik-test", QFile::encodeName(folder_).constData(),
                                              "tmpfs", flags, options_.constData()) == 0;
        return mounted_;
    }

    bool remount(unsigned long flags) {
        return ::mount(nullptr, QFile::encodeName(folder_).constData(), nullptr, MS_REMOUNT | flags,
                       options_.constData()) == 0;
    }

    // Takes every block left.
    bool fill() {
        QFile filler(folder_ + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            return false;
        }
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        return true;
    }

private:
    QString folder_;
    QByteArray options_;
    bool mounted_ = false;
};

} // namespace tarvik::test
