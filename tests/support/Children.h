#pragma once

#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTest>
#include <QTimer>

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

inline QLabel* Label(QObject& window, const QString& name) {
    return &Child<QLabel>(window, name);
}

inline QLineEdit* Edit(QObject& window, const QString& name) {
    return &Child<QLineEdit>(window, name);
}

inline QTimer& Timer(QObject& window, const QString& name) {
    return Child<QTimer>(window, name);
}

inline QLabel* ServerLabel(QObject& mainWindow, int slot) {
    return Label(mainWindow, QStringLiteral("lblServer") + QString::number(slot));
}

inline QLabel* GatewayLabel(QObject& gatewayWindow, int slot) {
    return Label(gatewayWindow, QStringLiteral("lblGateWay") + QString::number(slot));
}

} // namespace tarvik::test
