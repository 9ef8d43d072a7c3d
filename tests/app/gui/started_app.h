// A started game program for the GUI tests of the application: the main form
// loaded, the start-up run with the message boxes installed, and the shutdown
// and the form's release afterwards.
#pragma once

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

#include "app/gui/app_delegate.h"
#include "app/gui/main_form.h"
#include "foundations/gui/message_boxes.h"
#include "foundations/interaction.h"
#include "table/app_state.h"
#include "table/autosave_state.h"
#include "table/play_globals.h"

class StartedApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        bAppStarted = 0;
        bBusy = 0;
        installMessageBoxes();
        delegate = std::make_unique<MCAppDelegate>();
        delegate->loadInterface();
        delegate->applicationDidFinishLaunching();
        ASSERT_NE(pMainForm, nullptr);
    }
    void TearDown() override
    {
        // The quit would ask whether to save a game the test changed.
        if (pAutosave)
            pAutosave->bNeedSave = false;
        if (!delegate->terminated())
            delegate->applicationShouldTerminate();
        delegate.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setUiHost(nullptr);
        bAppStarted = 0;
        bBusy = 0;
    }
    std::unique_ptr<MCAppDelegate> delegate;
};
