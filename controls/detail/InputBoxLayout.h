#pragma once
// Private to the input box: where its children go for a client size. The
// sizes of the buttons and the height of the prompt combo box stay as they
// were created; only positions (and the message, combo and editor sizes)
// follow the window.

namespace input_box_detail {

struct ChildRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
};

struct LayoutInput {
    int ClientWidth = 0;
    int ClientHeight = 0;
    int Margin = 5;        // ScaleByDpi(5)
    int MessageHeight = 0; // the message's lines in pixels
    bool PromptRowVisible = false;
    ChildRect PromptCombo; // sizes as they are now
    ChildRect AddButton;
    ChildRect ModifyButton;
    ChildRect DeleteButton;
    ChildRect ToolPanel;
    ChildRect OkButton;
    ChildRect CloseButton;
};

struct Layout {
    ChildRect Message;
    ChildRect PromptCombo;
    ChildRect AddButton;
    ChildRect ModifyButton;
    ChildRect DeleteButton;
    ChildRect Editor;
    ChildRect ToolPanel;
    ChildRect OkButton;
    ChildRect CloseButton;
};

// The prompt row's rectangles are those of the input unless the row is visible.
Layout ComputeLayout(const LayoutInput& in);

} // namespace input_box_detail
