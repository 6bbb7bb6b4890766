/*
 * Implements the queue that drops duplicate requests. Enqueue and ProcessQueue decide under
 * QueueLock whether the caller starts a pass. RunPass delivers the oldest block through ItemReady
 * after removing its later duplicates, and loops until the queue is empty.
 */
#include "core/rg_QiaolunDuiLieLei.h"

#include "base/MessagePump.h"

#include <mutex>

rg_QiaolunDuiLieLei::rg_QiaolunDuiLieLei(const rg_QiaolunDuiLieLei& other) : CBaseObject() {
    CopyFrom(other);
}

rg_QiaolunDuiLieLei& rg_QiaolunDuiLieLei::operator=(const rg_QiaolunDuiLieLei& other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void rg_QiaolunDuiLieLei::CopyFrom(const rg_QiaolunDuiLieLei& other) {
    if (this == &other)
        return;
    CBaseObject::CopyFrom(other);
    CObjectArray items;
    {
        // The items are taken under the source's lock before this queue's lock is replaced, so a
        // pass running on the source cannot change them in the middle of the copy.
        std::lock_guard lock(const_cast<rg_HuChiSuoLei&>(other.QueueLock));
        items = other.QueuedItems;
    }
    QueueLock = other.QueueLock;
    std::lock_guard lock(QueueLock);
    QueuedItems = std::move(items);
    Processing = 0;
}

void rg_QiaolunDuiLieLei::Enqueue(const CMemBlock& item) {
    // Requests that earlier messages post are queued before this one.
    PumpMessages();
    bool startPass = false;
    {
        std::lock_guard lock(QueueLock);
        QueuedItems.Add(item.Clone());
        // Only the caller that finds Processing at 0 starts a pass. An Enqueue made from inside an
        // ItemReady handler finds 1 and only appends.
        if (Processing == 0) {
            Processing = 1;
            startPass = true;
        }
    }
    if (startPass)
        RunPass();
}

void rg_QiaolunDuiLieLei::ProcessQueue() {
    {
        std::lock_guard lock(QueueLock);
        if (Processing != 0)
            return;
        Processing = 1;
    }
    RunPass();
}

void rg_QiaolunDuiLieLei::RunPass() {
    for (;;) {
        std::lock_guard lock(QueueLock);
        if (QueuedItems.IsEmpty()) {
            Processing = 0;
            return;
        }
        CMemBlock current;
        if (const auto* first = QueuedItems.GetAs<CMemBlock>(0))
            current = *first;
        // Walks back from the end so that each removal leaves the indices still to visit in place.
        // For example, [A,B,A,C] becomes [A,B,C], A is delivered once, and [B,C] is left.
        for (int i = QueuedItems.GetCount() - 1; i >= 1; --i) {
            const auto* later = QueuedItems.GetAs<CMemBlock>(i);
            if (later && *later == current)
                QueuedItems.RemoveAt(i);
        }
        ItemReady.Fire(this, current);
        // Items queued by the handler stay behind the delivered one.
        QueuedItems.RemoveAt(0);
    }
}
