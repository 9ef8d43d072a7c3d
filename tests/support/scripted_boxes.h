// Test helper: the message and question boxes, scripted. Every text shown is
// recorded (questions with a leading "? "); questions take the scripted
// answers in turn (1 = Yes / Ok, 2 = No, 3 = Cancel) and, once those run out,
// answer 2.
#pragma once

#include <string>
#include <vector>

#include "foundations/interaction.h"

struct ScriptedBoxes : OUiHost {
    ScriptedBoxes() { setUiHost(this); }
    ~ScriptedBoxes() override { setUiHost(nullptr); }
    ScriptedBoxes(const ScriptedBoxes &) = delete;
    ScriptedBoxes &operator=(const ScriptedBoxes &) = delete;
    void showMessage(const std::string &t) override { shown.push_back(t); }
    int askYesNo(const std::string &t) override { return ask(t); }
    int askYesNoCancel(const std::string &t) override { return ask(t); }
    int askOkCancel(const std::string &t) override { return ask(t); }
    int ask(const std::string &t)
    {
        shown.push_back("? " + t);
        if (answers.empty())
            return 2;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::vector<std::string> shown;
    std::vector<int> answers;
};
