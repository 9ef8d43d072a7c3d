// Test helper: records the messages the core shows while it is installed.
#pragma once

#include <string>
#include <vector>

#include "foundations/interaction.h"

class MessageRecorder : public OUiHost {
public:
    MessageRecorder() { setUiHost(this); }
    ~MessageRecorder() override { setUiHost(nullptr); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;
    void showMessage(const std::string &text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};
