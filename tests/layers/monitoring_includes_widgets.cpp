// Must not compile: the monitoring library runs without Qt Widgets.
#include <QWidget>
