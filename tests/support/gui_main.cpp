// Entry point of the GUI test programs: GoogleTest flags first, so that test
// discovery needs no display, then a QApplication with the game's GL format.
// Each program runs in its own private folder, made before Qt reads any path
// and removed after the application is gone, and on its own X display.
#include <QApplication>
#include <QSurfaceFormat>
#include <gtest/gtest.h>

#include "test_display.h"
#include "test_sandbox.h"

int main(int argc, char **argv)
{
    const tolva_test::Sandbox sandbox;
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QSurfaceFormat f;
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(f);
    tolva_test::TestDisplay display;
    QApplication app(argc, argv);
    display.release();
    return RUN_ALL_TESTS();
}
