#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace tarvik {

// The closing splash: a small red window whose text grows by a dot every 150 ms until the
// process ends. Its timer runs from the moment it is created.
class FrmExit final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDotMs = 150;

    FrmExit();

    // Adds a dot and lets the label repaint.
    void Timer1_Timer();
    void stopDots();

private:
    QLabel* Label1_;
    QTimer Timer1_;
};

} // namespace tarvik
