#pragma once
// What a rule panel needs of the rename page that owns it. The page
// implements it; a panel reaches it through its Page field.

class RulePanelHost {
public:
    virtual ~RulePanelHost() = default;
    // Runs a live preview when "实时预览改名" is checked and the page's
    // panel is ready; otherwise does nothing.
    virtual void LivePreview() = 0;
    // True once the running preview or rename was asked to stop: a rule that
    // works long on one row asks between its steps and gives up the row.
    virtual bool StopRequested() const { return false; }
};
