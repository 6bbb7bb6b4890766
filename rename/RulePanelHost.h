#pragma once
// What a rule panel needs of the rename page that owns it. The page
// implements it; a panel reaches it through its Page field.

class RulePanelHost {
public:
    virtual ~RulePanelHost() = default;
    // Runs a live preview when "实时预览改名" is checked and the page's
    // panel is ready; otherwise does nothing.
    virtual void LivePreview() = 0;
};
