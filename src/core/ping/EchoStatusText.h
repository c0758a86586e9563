#pragma once

#include <QString>

namespace tarvik {

// An echo's status code for display: the code in decimal, then its text in brackets, as in
// "11010 [ ip req timed out ]". Codes it does not know read "unknown msg returned".
QString EchoStatusText(qint32 status);

} // namespace tarvik
