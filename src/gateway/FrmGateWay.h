#pragma once

#include <QTimer>
#include <QWidget>
#include <array>

class QLabel;

namespace tarvik {

class Program;

// The gateway monitor. Loading it starts the gateway machinery, whether it is shown or not.
class FrmGateWay final : public QWidget {
    Q_OBJECT
public:
    explicit FrmGateWay(Program& program);

    // Places the window where the main window last was, reads the gateway count and shows
    // the gateway labels.
    void Load();

    std::array<QLabel*, 8> lblGateWay{};
    QLabel* lblScroll = nullptr;

    QTimer TmrCheckGateWays;
    QTimer tmrDealWithResponseCodes;
    QTimer tmrStarted;
    QTimer tmrUpdater;
    QTimer tmrScroll;
    std::array<QTimer, 3> tmrAlert2;

private:
    void placeFromSettings();

    Program& program_;
};

} // namespace tarvik
