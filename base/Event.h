#pragma once
// Events: an EventSlot is the event field of a class; binding stores a
// handler and the owner's CEventReceiver in it. Firing copies handler,
// receiver and user word under the slot's lock, passes the receiver's call
// gate and calls the handler synchronously on the firing thread.
//
// Calls from several threads through one receiver run at the same time.
// Destroying the owner (CEventReceiverHandle going away, or Detach) waits
// for calls in progress on other threads; later fires reach nobody.

#include "base/CRefObject.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

class CBaseObject;

class CEventReceiver final : public CRefObject {
public:
    explicit CEventReceiver(CBaseObject* owner) noexcept : m_owner(owner) {}

    // Passes the gate: the owner to call, or nullptr when the call is refused.
    CBaseObject* Enter();
    void Leave() noexcept;
    // The owner is going away: refuse new calls, wait for the calls in
    // progress on other threads, then forget the owner.
    void DetachOwner();
    CBaseObject* GetOwner() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    CBaseObject* m_owner;
    bool m_closing = false;
    std::vector<std::thread::id> m_calls; // one entry per call in progress
};

// The receiver an owner makes while it is built. Declare it as the last
// member (so it detaches before the other members go), and call Detach()
// first thing in destructors of owners whose members fire from other threads.
class CEventReceiverHandle {
public:
    explicit CEventReceiverHandle(CBaseObject* owner)
        : m_receiver(CRefHolder<CEventReceiver>::Adopt(new CEventReceiver(owner))) {}
    CEventReceiverHandle(const CEventReceiverHandle&) = delete;
    CEventReceiverHandle& operator=(const CEventReceiverHandle&) = delete;
    ~CEventReceiverHandle() { Detach(); }

    void Detach() {
        if (m_receiver) {
            m_receiver->DetachOwner();
        }
    }
    const CRefHolder<CEventReceiver>& Get() const noexcept { return m_receiver; }
    operator const CRefHolder<CEventReceiver>&() const noexcept { return m_receiver; }

private:
    CRefHolder<CEventReceiver> m_receiver;
};

namespace rg_detail {
// Spin lock over one word, 1 meaning free.
class SlotLock {
public:
    void lock() noexcept {
        int expected = 1;
        while (!m_word.compare_exchange_weak(expected, 0, std::memory_order_acquire)) {
            expected = 1;
            std::this_thread::yield();
        }
    }
    void unlock() noexcept { m_word.store(1, std::memory_order_release); }

private:
    std::atomic<int> m_word{1};
};
} // namespace rg_detail

template <typename Result, typename... Args> class EventSlot {
public:
    // handler(owner, sender, user word, event arguments)
    using Handler = Result (*)(CBaseObject* owner, CBaseObject* sender, std::intptr_t userWord, Args... args);

    EventSlot() noexcept = default;
    // Copies of an object never carry its bindings.
    EventSlot(const EventSlot&) noexcept {}
    EventSlot& operator=(const EventSlot&) noexcept { return *this; }

    void Bind(Handler handler, const CRefHolder<CEventReceiver>& receiver, std::intptr_t userWord = 0) {
        std::lock_guard<rg_detail::SlotLock> g(m_lock);
        m_handler = handler;
        m_receiver = receiver;
        m_userWord = userWord;
    }
    void Unbind() {
        CRefHolder<CEventReceiver> old;
        {
            std::lock_guard<rg_detail::SlotLock> g(m_lock);
            m_handler = nullptr;
            old = std::move(m_receiver);
            m_receiver = {};
            m_userWord = 0;
        }
    }
    bool IsBound() const {
        std::lock_guard<rg_detail::SlotLock> g(m_lock);
        return m_handler != nullptr;
    }

    // Calls the bound handler; a default Result when nobody takes the call.
    Result Fire(CBaseObject* sender, Args... args) const {
        Handler handler;
        CRefHolder<CEventReceiver> receiver;
        std::intptr_t userWord;
        {
            std::lock_guard<rg_detail::SlotLock> g(m_lock);
            handler = m_handler;
            receiver = m_receiver;
            userWord = m_userWord;
        }
        if (!handler || !receiver) {
            return Result();
        }
        CBaseObject* owner = receiver->Enter();
        if (!owner) {
            return Result();
        }
        struct Leave {
            CEventReceiver* r;
            ~Leave() { r->Leave(); }
        } leave{receiver.Get()};
        if constexpr (std::is_void_v<Result>) {
            handler(owner, sender, userWord, args...);
        } else {
            return handler(owner, sender, userWord, args...);
        }
    }

private:
    mutable rg_detail::SlotLock m_lock;
    Handler m_handler = nullptr;
    CRefHolder<CEventReceiver> m_receiver;
    std::intptr_t m_userWord = 0;
};
