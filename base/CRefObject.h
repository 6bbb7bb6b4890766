#pragma once
// Counted base of shared resources (event receivers, locks, native window
// holders, handles): an atomic count starting at 1; releasing the last
// reference runs the final hook and deletes the object.

#include <atomic>
#include <utility>

class CRefObject {
public:
    CRefObject() noexcept = default;
    CRefObject(const CRefObject&) = delete;
    CRefObject& operator=(const CRefObject&) = delete;

    void AddRef() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            OnFinalRelease();
            delete this;
        }
    }
    int RefCount() const noexcept { return m_refs.load(std::memory_order_acquire); }

protected:
    virtual ~CRefObject() = default;
    // Runs once, just before the object is deleted.
    virtual void OnFinalRelease() noexcept {}

private:
    std::atomic<int> m_refs{1};
};

// Holds one reference to a CRefObject (or derived) and releases it when done.
template <typename T = CRefObject> class CRefHolder {
public:
    CRefHolder() noexcept = default;
    // Takes over the reference the caller owns (a new object's initial one).
    static CRefHolder Adopt(T* object) noexcept {
        CRefHolder h;
        h.m_object = object;
        return h;
    }
    // Takes a new reference of its own.
    static CRefHolder Share(T* object) noexcept {
        if (object) {
            object->AddRef();
        }
        return Adopt(object);
    }
    CRefHolder(const CRefHolder& other) noexcept : m_object(other.m_object) {
        if (m_object) {
            m_object->AddRef();
        }
    }
    CRefHolder(CRefHolder&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    CRefHolder& operator=(CRefHolder other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~CRefHolder() { Reset(); }

    void Reset() noexcept {
        if (T* p = std::exchange(m_object, nullptr)) {
            p->Release();
        }
    }
    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};
