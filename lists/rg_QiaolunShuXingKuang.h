#pragma once
// rg_QiaolunShuXingKuang: the owner-drawn tree box. Its nodes live in the
// node store (TreeNodeStore, held by value; the tree box is its host); only
// the rows that fit are painted, from FirstNode, into a hidden back buffer as
// wide as the widest painted row, which is copied onto the canvas. Vertical
// scrolling changes FirstNode; horizontal scrolling only moves the canvas.
//
// Painting and scrolling: rg_QiaolunShuXingKuang_Paint.cpp; mouse, keys,
// label editing and dropped files: rg_QiaolunShuXingKuang_Input.cpp; part
// geometry shared by both: TreeLayout.h.

#include "base/Arrays.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/Mutex.h"
#include "base/Tables.h"
#include "base/ui/Colour.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_edit_box.h"
#include "base/ui/rg_painter.h"
#include "base/ui/rg_timer.h"
#include "controls/rg_QiaolunGunDongTiao1.h"
#include "controls/rg_QiaolunWenJianTuoFangLei.h"
#include "core/rg_QiaolunDuiLieWeiYiLei.h"
#include "lists/TreeNodeStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class rg_QiaolunShuXingKuang : public rg_ZuJianBuJuQi, private ITreeNodeStoreHost {
    RG_OBJECT(rg_QiaolunShuXingKuang, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_QiaolunShuXingKuang")

public:
    using NodeBounds = TreeNodeStore::NodeBounds;

    rg_QiaolunShuXingKuang();
    ~rg_QiaolunShuXingKuang() override;

    // Settings and state; the nodes themselves are not copied (the store is
    // not copyable), nor the bindings.
    void CopyFrom(const rg_QiaolunShuXingKuang& other);
    bool Equals(const CBaseObject* other) const override { return other == this; }

    int DesignedWidth() const override { return 500; }
    int DesignedHeight() const override { return 350; }
    void CreateControls() override;
    void BindEvents() override;

    // ---- Node store (every node operation goes through it) ----
    TreeNodeStore Store;
    int GetNodeCount() const noexcept { return Store.GetNodeCount(); }
    CWString GetNodeText(int node) { return Store.GetNodeText(node); }
    int InsertNode(int parent, std::u16string_view text, int icon = -1, int alternateIcon = -1, int userValue = 0,
                   int noRepaint = 0) {
        return Store.InsertNode(parent, text, icon, alternateIcon, userValue, TreeNodeStore::NoBounds(), noRepaint);
    }
    void AppendNode(std::u16string_view text, int icon, int userValue, int state, int level) {
        Store.AppendNode(text, icon, userValue, state, level);
    }
    void Clear() { Store.Clear(); }
    int SetNodeExpanded(int node, int expand, int toggle) { return Store.SetNodeExpanded(node, expand, toggle); }
    int SetNodeCheck(int node, int check, int advance) { return Store.SetNodeCheck(node, check, advance); }
    void RevealNode(int node) { Store.RevealNode(node); }
    int GetCheckedNodes(rg_ZhengShuShuZuLei& indices, rg_WenBenShuZuLei& texts = NullObjectOf<rg_WenBenShuZuLei>(),
                        rg_ZhengShuShuZuLei& values = TreeNodeStore::NoBounds(),
                        rg_ZhengShuShuZuLei& offsets = TreeNodeStore::NoBounds()) {
        return Store.GetCheckedNodes(indices, texts, values, offsets);
    }
    int GetNodesAtLevel(int level, rg_ZhengShuShuZuLei& indices, rg_ZhengShuShuZuLei& offsets, int node = -1) {
        return Store.GetNodesAtLevel(level, indices, offsets, node);
    }
    void GetBoundsAtOffset(int offset, NodeBounds& out) const { Store.GetBoundsAtOffset(offset, out); }
    int StartIndexJobs() { return Store.StartIndexJobs(); }

    // ---- Visible rows (1-based row numbers) ----
    int CollectRows(int start, NodeBounds& bounds, CMemBlock& block) { return Store.CollectRows(start, bounds, block); }
    int GetRowNode(int row) const { return Store.GetRowNode(row); }
    int GetRowNumber(int node) const { return Store.GetRowNumber(node); }
    int FindRowEntry(int node) const { return Store.FindRowEntry(node); }

    // ---- Control (Paint.cpp) ----
    // start -1 keeps FirstNode.
    void PaintNodes(int start);
    // Index of the new icon; -1 (and no icons left) for an undecodable picture.
    int AddIcon(const CMemBlock& pictureBytes);
    void SetFontFace(const CWString& face) { FontFace = face; }
    int GetCurrentNode();
    // The node is on a row of the last paint (so a current node is seen selected).
    bool IsNodeDrawn(int node) const { return node >= 0 && PaintedRows.Find(node) >= 0; }
    int SetCurrentNode(int node);
    int FireSelectionChanged(int node, int cause, int sameNode);
    int FireNodeTextColour(int node, int colour);
    void DrawExpandGlyph(int x, int y, int size, int state);
    int DrawCheckBox(int x, int y, int size, int checkByte);
    void DrawNodeIcon(int x, int y, int index);
    void OnSizeChanged(int width, int height);

    // ---- Interaction (Input.cpp) ----
    // button: 1 left, 2 right.
    void OnMouseDown(int button, int x, int y);
    void OnButtonUp(int y);
    void OnDoubleClick(int x);
    void OnMouseMove(int x, int y);
    void OnKeyDown(int key, int modifiers);
    void OnWheel(int notches);
    int StartLabelEdit(int node, int row);
    void CommitLabelEdit();
    // Escape: closes the editor and keeps the node's text; no LabelEdited.
    void CancelLabelEdit();
    int FireExpandChanging(int node);
    void FireNodeClicked(int node);
    void OnFileDropped(int count, int position, const CWString& path);

    // Settings.
    CWString FontFace;
    std::int32_t& AutoRepaint = Store.AutoRepaint;
    COLORREF BackColour = 0xFFFFFF;
    std::int32_t DefaultTextColour = 0;
    std::int32_t DefaultTextBack = -1;
    std::int32_t FontSize = 11;
    std::int32_t RowHeightSetting = -1;
    std::int32_t Gap = 6;
    std::int32_t RowSpacing = 3;
    std::int32_t LeftOffset = 0;
    std::int32_t LevelOneIndent = 0;
    std::int32_t ShowLines = 1;
    std::int32_t CheckBoxes = 0;
    std::int32_t NoCheckBoxLevel = -1;
    std::int32_t& CheckStateCount = Store.CheckStateCount;
    std::int32_t CountLevel = -1;
    std::int32_t FullRowSelect = 0;
    std::int32_t HotUnderline = 0;
    std::int32_t ColourMode = 0;
    std::int32_t FocusColour = -1;
    std::int32_t OtherColour = 0x808080;
    std::int32_t DisabledLook = 0;
    std::int32_t NoHorizontalScroll = 0;
    std::int32_t NodeTextColourEvents = 0;
    std::int32_t SelectedBackColourEvents = 0;
    std::int32_t DisplayTextEvents = 0;
    std::int32_t NoIndexJobs = 0;
    std::int32_t SlowClickEdit = 0;
    std::int32_t ClickEmptyDeselects = 0;
    std::int32_t FireSameSelection = 0;

    // State.
    std::int32_t CurrentNode = -1;
    std::int32_t FirstNode = 0;
    std::int32_t HotNode = -1;
    std::int32_t SelectCause = 0;
    std::int32_t Shown = 0;
    CMemBlock& VisibleRowList = Store.VisibleRowList;
    std::int64_t& VisibleRowStamp = Store.VisibleRowStamp;
    std::int32_t& VisibleRowCount = Store.VisibleRowCount;
    std::int32_t VerticalBarShown = 0;
    std::int32_t HorizontalBarShown = 0;
    std::int32_t StickToBottom = 0;
    std::int32_t RowHeight = 0;
    std::int32_t GlyphSize = 0;
    std::int32_t CheckSize = 0;
    std::int32_t IconSize = 0;
    std::int32_t TextHeight = 0;
    std::int32_t VisibleRows = 0;
    rg_ZhengShuShuZuLei PaintedRows;
    rg_ZhengShuShuZuLei GlyphLefts;
    rg_ZhengShuShuZuLei CheckLefts;
    rg_ZhengShuShuZuLei HitLefts;
    rg_ZhengShuShuZuLei HitRights;
    rg_ZhengShuDaoWenBenMoXuHaXiBiao RowTooltips;
    std::vector<rg_WeiTuDuiXiangLei> IconList;
    rg_ZhengShuShuZuLei IconDrawModes;
    NodeBounds FirstNodeBounds;
    // Interaction.
    std::int32_t MouseRow = 0;
    std::int32_t LastHotNode = 0;
    std::int32_t MouseBusy = 0;
    std::int32_t EditPending = 0;
    std::int32_t ButtonUpRow = 0;
    std::int32_t Editing = 0;
    std::int32_t KeyReady = 1; // under KeyLock
    rg_HuChiSuoLei KeyLock;
    std::int32_t EditedNode = -1;
    CWString OriginalText;
    rg_WenBenShuZuLei DroppedPaths;

    // Members.
    rg_QiaolunDuiLieWeiYiLei PaintGuard;
    rg_QiaolunWenJianTuoFangLei DropMember;
    rg_QiaolunGunDongTiao1 VerticalBar;   // 101
    rg_QiaolunGunDongTiao1 HorizontalBar; // 102
    rg_painter FillerBelow;               // 103
    rg_painter FillerBeside;              // 104
    rg_edit_box LabelEditBox;             // 105
    rg_painter BackBuffer;                // 106
    rg_painter Canvas;                    // 107
    rg_timer EditStartTimer;              // 108
    rg_timer ResizeTimer;                 // 109

    // Events (handler(owner, tree box, user word, arguments...)).
    EventSlot<int, int, int, int> SelectionChanged; // node, cause, same node
    EventSlot<int, int, int> NodeTextColour;        // node, proposed colour -> colour
    EventSlot<int, int, int> SelectedBackColour;    // node, proposed colour -> colour
    EventSlot<int, int, CWString&> DisplayText;     // node, text (may be changed)
    EventSlot<int, int> HotNodeChanged;
    EventSlot<int, int> NodeClicked;
    EventSlot<int> RightClicked;
    EventSlot<int, int> ExpandChanging; // non-zero cancels
    EventSlot<int, int> ExpandChanged;
    EventSlot<int, int> CheckChanging; // non-zero cancels
    EventSlot<int, int> CheckChanged;
    EventSlot<int, int, const CWString&> BeforeLabelEdit;              // non-zero refuses
    EventSlot<int, int, const CWString&, const CWString&> LabelEdited; // non-zero keeps the old text
    EventSlot<int, int, int> KeyDown;                                  // key, modifiers
    EventSlot<int, rg_WenBenShuZuLei&> FilesDropped;
    EventSlot<int> FocusLost;
    EventSlot<int> Hidden;
    EventSlot<int, const CWString&, int, int, int, int, int, int, int, int> NodeAdded;

private:
    // ITreeNodeStoreHost.
    void RepaintTree() override;
    void NodesRemoved() override;
    void NodeAppended(const CWString& text, int icon, int userValue, int state, int level) override;
    void ScrollNodeIntoView(int index) override;
    // After the user expanded `index`: scrolls down just enough that its
    // newly shown rows are in view, never past the node itself.
    void ScrollChildrenIntoView(int index);
    void StoreCleared() override;

    // One pass of PaintNodes; false when it must start over with `start`.
    bool PaintPass(int& start);
    bool RestartRequested();
    void EndPaint();
    void DrawConnectorLines(const std::vector<int>& xs, const std::vector<int>& ys, const std::vector<int>& levels,
                            const std::vector<char>& hasGlyph);
    // Step 12; false when the paint must start over from node 0.
    bool LayoutScrollBars();
    void OnVerticalPosition(int position);
    void OnHorizontalPosition(int position);
    void OnVerticalDragEnded();
    void OnShownEvent();
    void OnHiddenEvent();
    void OnTimerTick(CBaseObject* timer);
    void OnCanvasFocusGained();
    void OnCanvasFocusLost(CBaseObject* sender);
    bool IsValidRow(int row) const noexcept { return row >= 0 && row < PaintedRows.GetCount(); }
    int HitRow(int y) const;
    int VerticalBarRoom() const;
    CWString RowFontText(bool bold, bool underline) const;

    // Ends an open edit; with `refocus` (Enter, Escape) the tree takes the
    // keyboard focus back from the editor.
    void EndLabelEdit(bool commit, bool refocus);
    // A slow click's edit that has not opened yet is dropped.
    void CancelPendingEdit();

    bool m_endingEdit = false;
    // Expires with the tree box: handlers that pump messages check it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    CEventReceiverHandle m_receiver{this};
};
