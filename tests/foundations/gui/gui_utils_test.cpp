/*
 * Checks that packed colour bytes become unit components and that waiting keeps the event loop
 * running.
 */
#include "foundations/gui/gui_utils.h"

#include <QTimer>
#include <gtest/gtest.h>

#include "foundations/utils.h"

TEST(GuiUtils, ColourBytesBecomeOpaqueUnitComponents) {
    QColor c = colorFromRGB(makeRGB(255, 128, 0));
    EXPECT_FLOAT_EQ(c.redF(), 1.0f);
    EXPECT_NEAR(c.greenF(), 128.0 / 255.0, 1e-6);
    EXPECT_FLOAT_EQ(c.blueF(), 0.0f);
    EXPECT_FLOAT_EQ(c.alphaF(), 1.0f);
}

TEST(GuiUtils, WaitServesTimersForItsWholeDuration) {
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    double t0 = nowTime();
    waitRunLoop(0.1);
    // The bound lets the 0.1 s wait end up to 10 ms early.
    EXPECT_GE(nowTime() - t0, 0.09);
    EXPECT_TRUE(fired);
}
