#pragma once
// A stand-in for the notepad window: a plain window that holds the editors,
// and records of what the documents ask of the window.

#include "base/ui/CWinControl.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/NotepadDocumentHost.h"
#include "text/ExpressionEvaluator.h"

#include <map>
#include <utility>
#include <vector>

class FakeNotepadHost : public NotepadDocumentHost {
public:
    FakeNotepadHost() {
        window.Create(nullptr, 0, 0, 800, 500);
        window.Show();
        SetNotepadDocumentHost(this);
    }
    ~FakeNotepadHost() override {
        SetNotepadDocumentHost(nullptr);
        window.DestroyWnd();
    }

    CWinControl* GetEditorParent() override { return &window; }
    int GetHeadStripHeight() override { return headHeight; }
    void SetTabTitle(const CWString& path, int state) override { titles.emplace_back(path, state); }
    void UpdateStatusBar(rg_JiShiBenWenDang&, int timesOnly) override { statusUpdates.push_back(timesOnly); }
    int DispatchHotKey(int key, int modifiers) override {
        hotKeys.emplace_back(key, modifiers);
        return hotKeyResult;
    }
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei& GetEvaluator() override { return evaluator; }
    // An id missing from the map reads as unticked, so only the seeded options and ids a test adds
    // can be true.
    bool IsMenuItemChecked(int commandId) override {
        const auto found = checks.find(commandId);
        return found != checks.end() && found->second;
    }

    CWinControl window;
    int headHeight = 26;
    std::vector<std::pair<CWString, int>> titles;
    std::vector<int> statusUpdates;
    std::vector<std::pair<int, int>> hotKeys;
    int hotKeyResult = 1;
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    // The calculation options as the menu definition ticks them.
    std::map<int, bool> checks = {{kCmdCalculateOnEquals, true},
                                  {kCmdCalculateOnEnter, true},
                                  {kCmdNoCalculationOnCtrlEnter, true},
                                  {kCmdNoNewLineAfterCalculation, false}};
};
