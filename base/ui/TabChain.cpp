#include "base/ui/detail/TabChain.h"

#include <QWidget>

#include <algorithm>
#include <unordered_map>

namespace rg_ui::detail {

bool IsReachableStop(const QWidget* window, const QWidget* stop) {
    if (!stop || stop == window || stop->window() != window || !stop->isVisibleTo(window) || !stop->isEnabled() ||
        stop->width() <= 0 || stop->height() <= 0) {
        return false;
    }
    // The middle, carried up parent by parent: clipped away by a parent or
    // covered by a sibling stacked above, the stop shows nothing.
    QPoint point = stop->rect().center();
    for (const QWidget* child = stop; child != window; child = child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        if (!parent) {
            return false;
        }
        point = child->mapToParent(point);
        if (!parent->rect().contains(point)) {
            return false;
        }
        const QObjectList& siblings = parent->children(); // bottom to top
        auto it = std::find(siblings.begin(), siblings.end(), child);
        for (++it; it < siblings.end(); ++it) {
            const auto* sibling = qobject_cast<const QWidget*>(*it);
            if (sibling && !sibling->isWindow() && !sibling->isHidden() && sibling->geometry().contains(point)) {
                return false;
            }
        }
    }
    return true;
}

namespace {

struct Stop {
    QWidget* widget;
    int entry; // index of the listed window it belongs to
    int chain; // place in the focus chain (creation order)
    QRect place;
    bool isStop; // false for the focus widget that is no stop itself
    int rank = 0;
};

// Reading order within each listed window: rows from top to bottom (a stop
// whose middle lies within the first stop of a row joins it), each row from
// left to right.
void RankByReadingOrder(std::vector<Stop>& stops) {
    std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        if (a.entry != b.entry) {
            return a.entry < b.entry;
        }
        if (a.place.top() != b.place.top()) {
            return a.place.top() < b.place.top();
        }
        return a.chain < b.chain;
    });
    std::size_t rowStart = 0;
    int row = 0;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const Stop& first = stops[rowStart];
        if (i == 0 || stops[i].entry != first.entry || stops[i].place.center().y() > first.place.bottom()) {
            rowStart = i;
            ++row;
        }
        stops[i].rank = row;
    }
    std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        if (a.place.left() != b.place.left()) {
            return a.place.left() < b.place.left();
        }
        return a.chain < b.chain;
    });
}

} // namespace

QWidget* NextTabStop(QWidget* window, const QWidget* current, const std::vector<QWidget*>& order, bool next) {
    std::unordered_map<const QWidget*, int> listed;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        listed.emplace(order[static_cast<std::size_t>(i)], i);
    }
    const auto entryOf = [&](const QWidget* w) {
        for (; w; w = w->parentWidget()) {
            if (const auto it = listed.find(w); it != listed.end()) {
                return it->second;
            }
            if (w == window) {
                break;
            }
        }
        return -1;
    };
    const auto placeOf = [&](const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };

    std::vector<Stop> stops;
    int currentChain = -1;
    int chain = 0;
    // The focus chain runs through the window's widgets in creation order.
    QWidget* w = window;
    do {
        if (w == current) {
            currentChain = chain;
        }
        // A widget with a focus proxy hands the focus on: the proxy is the stop.
        if (w != window && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            IsReachableStop(window, w)) {
            if (const int entry = entryOf(w); entry >= 0) {
                stops.push_back({w, entry, chain, placeOf(w), true});
            }
        }
        ++chain;
        w = w->nextInFocusChain();
    } while (w && w != window);

    // A stop that holds stops of its own hands the keys to them.
    std::erase_if(stops, [&](const Stop& outer) {
        return std::any_of(stops.begin(), stops.end(), [&](const Stop& inner) {
            return inner.widget != outer.widget && outer.widget->isAncestorOf(inner.widget);
        });
    });
    if (stops.empty()) {
        return nullptr;
    }
    // The focus widget goes into the order where it stands, stop or not.
    const int currentEntry = current ? entryOf(current) : -1;
    const bool currentListed =
        std::any_of(stops.begin(), stops.end(), [&](const Stop& s) { return s.widget == current; });
    if (currentEntry >= 0 && !currentListed) {
        stops.push_back({const_cast<QWidget*>(current), currentEntry, currentChain, placeOf(current), false});
    }
    RankByReadingOrder(stops);

    const auto here = std::find_if(stops.begin(), stops.end(), [&](const Stop& s) { return s.widget == current; });
    if (here == stops.end()) {
        const auto first = std::find_if(stops.begin(), stops.end(), [](const Stop& s) { return s.isStop; });
        const auto last = std::find_if(stops.rbegin(), stops.rend(), [](const Stop& s) { return s.isStop; });
        return next ? first->widget : last->widget;
    }
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(stops.size());
    const std::ptrdiff_t start = here - stops.begin();
    for (std::ptrdiff_t step = 1; step <= count; ++step) {
        const std::ptrdiff_t i = ((start + (next ? step : -step)) % count + count) % count;
        if (stops[static_cast<std::size_t>(i)].isStop) {
            return stops[static_cast<std::size_t>(i)].widget;
        }
    }
    return nullptr;
}

} // namespace rg_ui::detail
