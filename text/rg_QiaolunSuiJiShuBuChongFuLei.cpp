/*
 * Hands out the values 0..n one at a time from a shuffled order kept in Order, with Cursor marking
 * the slot given out last. When the order runs out or no longer fits n, it is rebuilt and
 * reshuffled. CopyFrom and the two stream methods carry both fields, so a copied or reloaded
 * object goes on with the same round.
 */
#include "text/rg_QiaolunSuiJiShuBuChongFuLei.h"

#include "text/RandomTexts.h"

#include <utility>

std::int32_t rg_QiaolunSuiJiShuBuChongFuLei::NextIndex(std::int32_t n) {
    if (n < 0) {
        return -1;
    }
    auto& order = Order.Items();
    const std::int64_t next = static_cast<std::int64_t>(Cursor) + 1;
    // Rebuild when there is no order yet, when the next slot would pass n (order of 0..9, Cursor
    // 5, n = 4: next 6 > 4), or when the order is used up (Cursor 9 of 10: next 10). A larger n
    // does not rebuild until the current order is used up. The 64-bit sum keeps Cursor + 1 from
    // overflowing.
    if (order.empty() || next > n || next >= static_cast<std::int64_t>(order.size()) || next < 0) {
        order.resize(static_cast<std::size_t>(n) + 1);
        for (std::int64_t i = 0; i <= n; ++i) {
            order[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(i);
        }
        // Each partner is drawn from the whole range, not from the part not yet shuffled.
        for (std::int64_t i = 0; i <= n; ++i) {
            const std::int64_t j = RandomUpTo(n);
            if (j != i) {
                std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
            }
        }
        // -1 so that the increment below hands out slot 0 of the new order.
        Cursor = -1;
    }
    ++Cursor;
    return order[static_cast<std::size_t>(Cursor)];
}

void rg_QiaolunSuiJiShuBuChongFuLei::CopyFrom(const rg_QiaolunSuiJiShuBuChongFuLei& other) {
    CBaseObject::CopyFrom(other);
    Order.CopyFrom(other.Order);
    Cursor = other.Cursor;
}

void rg_QiaolunSuiJiShuBuChongFuLei::LoadFromStream(ObjectStream& stream) {
    Order.LoadFromStream(stream);
    stream.ReadInt32(Cursor);
}

void rg_QiaolunSuiJiShuBuChongFuLei::SaveToStream(ObjectStream& stream) const {
    Order.SaveToStream(stream);
    stream.WriteInt32(Cursor);
}
