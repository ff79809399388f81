#pragma once
// Questions and messages of core code, shown in message boxes.
#include "platform/UserPrompt.h"

class QWidget;

namespace kelvo {

class CQtPrompt : public plat::UserPrompt {
public:
    explicit CQtPrompt(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }
    plat::PromptAnswer Ask(std::string_view text, std::string_view caption,
                           plat::PromptButtons buttons, plat::PromptIcon icon) override;

private:
    QWidget* m_parent;
};

}  // namespace kelvo
