#pragma once
// Message boxes and questions, as core code asks them.  The Qt layer shows them in a
// QMessageBox; tests script the answers and read back what was asked.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptAnswer { Ok, Cancel, Yes, No };

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    virtual PromptAnswer Ask(std::string_view text, std::string_view caption,
                             PromptButtons buttons, PromptIcon icon) = 0;
    void Tell(std::string_view text, std::string_view caption = {},
              PromptIcon icon = PromptIcon::Information) {
        Ask(text, caption, PromptButtons::Ok, icon);
    }
};

// The prompt that core code reaches; the program installs its own at start-up.  Until
// then questions are written to standard error and get their first answer.
UserPrompt& Prompt();
void SetPrompt(UserPrompt* prompt);  // nullptr restores the default

class ScriptedPrompt : public UserPrompt {
public:
    struct Asked {
        std::string text, caption;
        PromptButtons buttons;
        PromptIcon icon;
    };
    PromptAnswer Ask(std::string_view text, std::string_view caption, PromptButtons buttons,
                     PromptIcon icon) override;
    // Answers are taken in order; when none is queued the first button's answer is given.
    void Queue(PromptAnswer a) { m_answers.push_back(a); }
    std::vector<Asked> asked;

private:
    std::deque<PromptAnswer> m_answers;
};

// Installs a prompt for the lifetime of the guard.
class PromptGuard {
public:
    explicit PromptGuard(UserPrompt& p) { SetPrompt(&p); }
    ~PromptGuard() { SetPrompt(nullptr); }
    PromptGuard(const PromptGuard&) = delete;
    PromptGuard& operator=(const PromptGuard&) = delete;
};

PromptAnswer FirstAnswer(PromptButtons b);

}  // namespace plat
