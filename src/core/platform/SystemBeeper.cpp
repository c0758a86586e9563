#include "core/platform/SystemBeeper.h"

#include <QApplication>

namespace tarvik {

void SystemBeeper::beep() {
    QApplication::beep();
}

} // namespace tarvik
