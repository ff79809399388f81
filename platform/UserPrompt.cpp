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
// Never destroyed: the simulation's devices write their images back as the program's
// statics go, and report a file they cannot write through here, in whatever order the
// statics of the program's parts go.
UserPrompt& DefaultPrompt() {
    static UserPrompt* const prompt = new StderrPrompt;
    return *prompt;
}
UserPrompt* g_prompt = nullptr;
}  // namespace

UserPrompt& Prompt() { return g_prompt ? *g_prompt : DefaultPrompt(); }
void SetPrompt(UserPrompt* prompt) { g_prompt = prompt; }

PromptAnswer ScriptedPrompt::Ask(std::string_view text, std::string_view caption,
                                 PromptButtons buttons, PromptIcon icon) {
    asked.push_back({std::string(text), std::string(caption), buttons, icon});
    if (m_answers.empty()) return FirstAnswer(buttons);
    PromptAnswer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

}  // namespace plat
