/*
 * Send and Post run the Notice handler on the GUI thread, each carrying its own share of Life. The
 * destructor clears Life's object pointer under its mutex, so a call that runs after the object is
 * gone reads null and fires nothing, and Send then returns 0.
 */
#include "base/ui/rg_GaoJiZhuXianChengChuLiQi.h"

#include "base/GuiThread.h"

#include <mutex>

// Shared with queued calls, so a notice that outlives the object finds it gone.
struct rg_GaoJiZhuXianChengChuLiQi::Life {
    std::mutex mutex;
    rg_GaoJiZhuXianChengChuLiQi* object = nullptr;
};

rg_GaoJiZhuXianChengChuLiQi::rg_GaoJiZhuXianChengChuLiQi() : m_life(std::make_shared<Life>()) {
    m_life->object = this;
}

rg_GaoJiZhuXianChengChuLiQi::~rg_GaoJiZhuXianChengChuLiQi() {
    MarkBeingDestroyed();
    std::lock_guard<std::mutex> g(m_life->mutex);
    m_life->object = nullptr;
}

int rg_GaoJiZhuXianChengChuLiQi::Send(int code, const CMemBlock& data) {
    int result = 0;
    const std::shared_ptr<Life> life = m_life;
    // Capturing result and life by reference holds only because Send waits for the call to finish.
    RunOnGuiThreadAndWait([&] {
        rg_GaoJiZhuXianChengChuLiQi* object;
        {
            std::lock_guard<std::mutex> g(life->mutex);
            object = life->object;
        }
        if (object) {
            result = object->Notice.Fire(object, code, data);
        }
    });
    return result;
}

bool rg_GaoJiZhuXianChengChuLiQi::Post(int code, const CMemBlock& data) {
    // Life and the data are copied into the queued call, since both may outlive this object and
    // the caller's block.
    return PostToGuiThread([life = m_life, code, copy = data] {
        rg_GaoJiZhuXianChengChuLiQi* object;
        {
            std::lock_guard<std::mutex> g(life->mutex);
            object = life->object;
        }
        if (object) {
            object->Notice.Fire(object, code, copy);
        }
    });
}
