#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

namespace tarvik::test {

// A control or timer of a window found by its object name, as a person would find it by
// its place: tests never reach into a window's members. Fails the test when it is missing.
template <typename T> T& Child(QObject& root, const QString& name) {
    T* found = root.findChild<T*>(name);
    if (found == nullptr) {
        qFatal("no %s named %s under %s", T::staticMetaObject.className(), qPrintable(name),
               qPrintable(root.objectName()));
    }
    return *found;
}

inline QTimer& Timer(QObject& window, const QString& name) {
    return Child<QTimer>(window, name);
}

} // namespace tarvik::test
