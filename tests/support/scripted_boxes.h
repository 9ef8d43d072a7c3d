// Test helper: answers the question boxes from a script (then No, Cancel) and
// records every text the boxes were given, while it is installed.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "foundations/interaction.h"

class ScriptedBoxes : public OUiHost {
public:
    ScriptedBoxes() { setUiHost(this); }
    ~ScriptedBoxes() override { setUiHost(nullptr); }
    ScriptedBoxes(const ScriptedBoxes &) = delete;
    ScriptedBoxes &operator=(const ScriptedBoxes &) = delete;

    void showMessage(const std::string &t) override { said.push_back(t); }
    int askYesNo(const std::string &t) override { return answer(t, 2); }
    int askYesNoCancel(const std::string &t) override { return answer(t, 3); }
    int askOkCancel(const std::string &t) override { return answer(t, 2); }

    std::deque<int> answers;
    std::vector<std::string> said;

private:
    int answer(const std::string &t, int otherwise)
    {
        said.push_back(t);
        if (answers.empty())
            return otherwise;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};
