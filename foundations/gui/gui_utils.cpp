/*
 * Unpacks colour integers into QColor and runs a nested event loop for a set time.
 */
#include "foundations/gui/gui_utils.h"

#include <QEventLoop>
#include <QTimer>
#include <cmath>

QColor colorFromRGB(uint32_t c) {
    QColor color;
    color.setRgbF(float(c & 255) / 255.0f, float((c >> 8) & 255) / 255.0f, float((c >> 16) & 255) / 255.0f, 1.0f);
    return color;
}

void waitRunLoop(double seconds) {
    int ms = seconds > 0 ? int(std::lround(seconds * 1000.0)) : 0;
    QEventLoop loop;
    // Even at 0 ms the timer fires inside exec, so quit ends a running loop.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
