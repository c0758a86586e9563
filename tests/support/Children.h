/*
 * Finds labels and line edits by object name through Child, which ends the run with qFatal when
 * nothing matches, so the returned pointers are never null.
 */
#pragma once

#include "support/Child.h"

#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTest>
#include <QTimer>

namespace tarvik::test {

inline QLabel* Label(QObject& window, const QString& name) {
    return &Child<QLabel>(window, name);
}

inline QLineEdit* Edit(QObject& window, const QString& name) {
    return &Child<QLineEdit>(window, name);
}

// Slot 3 looks up lblServer3; the number is not padded.
inline QLabel* ServerLabel(QObject& mainWindow, int slot) {
    return Label(mainWindow, QStringLiteral("lblServer") + QString::number(slot));
}

inline QLabel* GatewayLabel(QObject& gatewayWindow, int slot) {
    return Label(gatewayWindow, QStringLiteral("lblGateWay") + QString::number(slot));
}

} // namespace tarvik::test
