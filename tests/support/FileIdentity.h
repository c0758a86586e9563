#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <sys/stat.h>

namespace tarvik::test {

// What stands at path itself, a link not followed: kind, identity, size and times. Any change
// to it, its content included, changes this.
inline QList<qint64> WhatStandsAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return {qint64(st.st_mode),        qint64(st.st_ino),          qint64(st.st_size),
            qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec),
            qint64(st.st_ctim.tv_nsec)};
}

} // namespace tarvik::test
