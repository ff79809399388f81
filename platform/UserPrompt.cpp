#include "platform/UserPrompt.h"

#include <cstdio>

namespace plat {

PromptAnswer FirstAnswer(PromptButtons b) {
    switch (b) {
    case PromptButtons::Ok:
    case PromptButtons::OkCancel: return PromptAnswer::Ok;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoCancel: return PromptAnswer::Yes;
    }
    return PromptAnswer::Ok;
}

namespace {
class StderrPrompt : public UserPrompt {
public:
    PromptAnswer Ask(std::string_view text, std::string_view caption, PromptButtons buttons,
                     PromptIcon) override {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        return FirstAnswer(buttons);
    }
};
StderrPrompt g_default;
UserPrompt* g_prompt = &g_default;
}  // namespace

UserPrompt& Prompt() { return *g_prompt; }
void SetPrompt(UserPrompt* prompt) { g_prompt = prompt ? prompt : &g_default; }

PromptAnswer ScriptedPrompt::Ask(std::string_view text, std::string_view caption,
                                 PromptButtons buttons, PromptIcon icon) {
    asked.push_back({std::string(text), std::string(caption), buttons, icon});
    if (m_answers.empty()) return FirstAnswer(buttons);
    PromptAnswer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

}  // namespace plat
