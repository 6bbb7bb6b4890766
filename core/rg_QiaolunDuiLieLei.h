#pragma once
// The event queue: requests packed as byte blocks are handed to the owner one
// at a time through ItemReady. Delivering a request first drops every queued
// request with the same bytes, so a burst of identical requests is handled
// once. One pass delivers until the queue is empty, on the thread whose
// Enqueue found the queue idle; Enqueue calls meanwhile only append.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CMemBlock.h"
#include "base/Event.h"
#include "base/Mutex.h"

#include <atomic>
#include <cstdint>

class rg_QiaolunDuiLieLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunDuiLieLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunDuiLieLei")

public:
    rg_QiaolunDuiLieLei() = default;
    rg_QiaolunDuiLieLei(const rg_QiaolunDuiLieLei& other);
    rg_QiaolunDuiLieLei& operator=(const rg_QiaolunDuiLieLei& other);
    ~rg_QiaolunDuiLieLei() override = default;

    // Pumps the calling thread's messages, queues a clone of the block and,
    // when no pass is running, delivers until the queue is empty.
    void Enqueue(const CMemBlock& item);
    // Delivers the queued items unless a pass is running already (that pass
    // delivers them).
    void ProcessQueue();

    // The member copy: clones of the queued items, sharing QueueLock. The
    // copy starts idle: it has no pass of its own to deliver them.
    void CopyFrom(const rg_QiaolunDuiLieLei& other);

    CObjectArray QueuedItems; // CMemBlock items, oldest first (QueueLock)
    // Set from the Enqueue that starts a pass until that pass finds the
    // queue empty; both decided under QueueLock, so no item is left behind.
    std::atomic<std::int32_t> Processing{0};
    rg_HuChiSuoLei QueueLock; // re-entrant; held while an item is delivered
    // A copy of the item being delivered; the result is ignored.
    EventSlot<int, CMemBlock&> ItemReady;

private:
    void RunPass();
};
