/*
 * Places the input box's children from top to bottom: the message, an optional prompt row of a
 * combo box and three buttons, an editor filling the remaining height, the tool panel, and OK and
 * Close aligned right. Buttons and the panel keep their input sizes.
 */
#include "controls/detail/InputBoxLayout.h"

#include <algorithm>

namespace input_box_detail {

Layout ComputeLayout(const LayoutInput& in) {
    const int m = in.Margin;
    const int W = in.ClientWidth;
    const int H = in.ClientHeight;
    Layout out;
    // The message's height includes one extra margin below its lines.
    out.Message = {m, m, W - 2 * m, in.MessageHeight + m};

    out.PromptCombo = in.PromptCombo;
    out.AddButton = in.AddButton;
    out.ModifyButton = in.ModifyButton;
    out.DeleteButton = in.DeleteButton;
    int upperBottom = out.Message.Bottom();
    if (in.PromptRowVisible) {
        const int top = out.Message.Bottom() + m;
        const int b = in.AddButton.Width;
        out.PromptCombo.Left = m;
        out.PromptCombo.Top = top;
        // When all three buttons are b wide, their overlapping run is 3b - 2 wide and starts m + 2
        // past the combo box, so the Delete button's right edge meets the message's right edge.
        out.PromptCombo.Width = out.Message.Width - 3 * b - m;
        out.AddButton.Left = out.PromptCombo.Right() + m + 2;
        out.AddButton.Top = top;
        // The three buttons overlap by one pixel, so their borders make one line.
        out.ModifyButton.Left = out.AddButton.Right() - 1;
        out.ModifyButton.Top = top;
        out.DeleteButton.Left = out.ModifyButton.Right() - 1;
        out.DeleteButton.Top = top;
        upperBottom = out.PromptCombo.Bottom();
    }

    // Three margins are taken from the height: above the editor, between the editor and the panel,
    // and below the panel.
    out.Editor = {m, upperBottom + m, out.Message.Width, H - 3 * m - in.ToolPanel.Height - upperBottom};
    out.ToolPanel = in.ToolPanel;
    out.ToolPanel.Left = m;
    out.ToolPanel.Top = out.Editor.Bottom() + m;

    out.CloseButton = in.CloseButton;
    out.OkButton = in.OkButton;
    out.CloseButton.Left = W - in.CloseButton.Width - m;
    // 5 pixels apart at every display scale.
    out.OkButton.Left = out.CloseButton.Left - 5 - in.OkButton.Width;
    // Close is centred vertically on the tool panel, and OK shares its top.
    out.CloseButton.Top = out.ToolPanel.Top + out.ToolPanel.Height / 2 - in.CloseButton.Height / 2;
    out.OkButton.Top = out.CloseButton.Top;

    // A window smaller than its contents leaves empty sizes, never negative ones.
    for (ChildRect* r : {&out.Message, &out.PromptCombo, &out.Editor}) {
        r->Width = std::max(0, r->Width);
        r->Height = std::max(0, r->Height);
    }
    return out;
}

} // namespace input_box_detail
