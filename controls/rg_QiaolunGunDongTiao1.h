#pragma once
// The owner-drawn scroll bar: an end box at each end and a thumb with grip
// lines between them, horizontal or vertical, positions 1 .. Maximum.
//
// It is the one control other threads may call: SetPosition stores under
// PositionLock, and every redraw request travels through RedrawQueue and
// UiCaller to the GUI thread, which alone draws and raises the events. A
// request made on a worker thread is handed over without waiting for the
// drawing, so a worker never holds the queue's lock while it waits for the
// GUI thread (which may itself be waiting for that lock); requests equal to
// one still waiting to be drawn are dropped, so a burst costs few drawings.

#include "base/CMemBlock.h"
#include "base/Event.h"
#include "base/Mutex.h"
#include "base/ui/rg_GaoJiZhuXianChengChuLiQi.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_painter.h"
#include "base/ui/rg_timer.h"
#include "core/rg_QiaolunDuiLieLei.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class rg_QiaolunGunDongTiao1 : public rg_ZuJianBuJuQi {
    RG_OBJECT(rg_QiaolunGunDongTiao1, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_QiaolunGunDongTiao1")

public:
    // Parts a redraw can show highlighted (and PressedPart values).
    enum : std::int32_t { PartNone = 0, PartFirstBox = 1, PartSecondBox = 2, PartThumb = 3 };

    rg_QiaolunGunDongTiao1();
    ~rg_QiaolunGunDongTiao1() override;

    // The control base, then the fields in declaration order: children through
    // their own copies, the lock shared, the queue by its member copy and of
    // UiCaller only its base words. Never the event slots.
    void CopyFrom(const rg_QiaolunGunDongTiao1& other);
    // A scroll bar equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;

    // Any thread: stores the position under PositionLock and requests a redraw.
    void SetPosition(int position);
    // Store the value and request a redraw when it differs.
    void SetContentSize(int count);
    void SetMaximum(int maximum);
    // Length and Thickness from BufferPainter's window (0 without one).
    void UpdateTrackSize();
    // direct 0 queues the request (any thread); direct 1 draws now (GUI thread).
    void Redraw(int part, int pressed, int direct);

    // Fields, in declaration order (pixel values are the painters' pixels).
    std::int32_t ArrowStep = 1;
    std::int32_t Dragging = 0;
    std::int32_t ContentSize = 0;
    std::int32_t RedrawEnabled = 1;
    rg_painter BufferPainter;
    std::int32_t Vertical = 0;
    std::int32_t Maximum = 100;
    std::int32_t Position = 1; // store under PositionLock
    std::int32_t LastReportedPosition = 0;
    std::int32_t DragTarget = 0;
    rg_timer HoldTimer;
    rg_painter ViewPainter;
    double PixelsPerPosition = 0.0;
    std::int32_t MouseDown = 0;
    std::int32_t DragAnchor = 0;
    std::int32_t DragAnchorPosition = 0;
    std::int32_t ThumbLength = 0;
    std::int32_t ThumbStart = 0;
    std::int32_t PressedPart = PartNone;
    std::int32_t Thickness = 0;
    std::int32_t Length = 0;
    std::int32_t LastCursor = 0;
    EventSlot<int, int> PositionChanged; // position
    rg_HuChiSuoLei PositionLock;
    std::int32_t StepPixels = 5;
    rg_QiaolunDuiLieLei RedrawQueue;
    rg_GaoJiZhuXianChengChuLiQi UiCaller;
    EventSlot<int, int, int, int> LeftButtonDown; // x, y, keys
    EventSlot<int, int, int, int> LeftButtonUp;   // x, y, keys
    EventSlot<int> DragEnded;

private:
    void OnSized(int width, int height);
    void OnLeftDown(int x, int y, int keys);
    void OnLeftUp(int x, int y, int keys);
    void OnRightDown(int x, int y, int keys);
    void OnRightUp(int x, int y, int keys);
    void OnWheel(int notches, int keys);
    void OnHoldTick();
    void OnRedrawRequest(const CMemBlock& request);
    void OnUiNotice(int code, const CMemBlock& request);
    void BindPainterEvents(rg_painter& painter);
    void StartHold();
    void StorePosition(int position);
    int ReadPosition();
    // The coordinate along the bar of a client point, or of the cursor.
    int Along(int x, int y) const { return Vertical ? y : x; }
    void DrawBar(int part, int pressed);

    // Worker-thread requests handed to the GUI thread and not drawn yet.
    std::mutex m_pendingLock;
    std::vector<std::uint64_t> m_pending;
    // Expires when the bar goes: an owner's handler may destroy it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    CEventReceiverHandle m_receiver{this};
};
