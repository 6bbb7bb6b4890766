#include "web/detail/StartTagCounter.h"

#include "web/detail/StartTagGroups.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace web_detail {

namespace {

bool ContinuesName(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
}

// The patterns as one automaton: a trie whose every node also knows its
// longest proper suffix that is a node (its fall-back). Reading the page
// through it, the node reached after each unit is the longest pattern
// prefix the page ends with there; every pattern the page ends with is that
// node or one of its fall-backs, so a pattern's places are the visits to
// the nodes below it in the tree of fall-backs.
class PatternAutomaton {
public:
    static constexpr int kRoot = 0;

    int Child(int node, char16_t unit) const {
        const auto it = m_edges.find(EdgeKey(node, unit));
        return it == m_edges.end() ? -1 : it->second;
    }
    int Add(std::u16string_view pattern) {
        int node = kRoot;
        for (const char16_t unit : pattern) {
            int next = Child(node, unit);
            if (next < 0) {
                next = static_cast<int>(m_parent.size());
                m_parent.push_back(node);
                m_unit.push_back(unit);
                m_depth.push_back(m_depth[static_cast<size_t>(node)] + 1);
                m_edges.emplace(EdgeKey(node, unit), next);
            }
            node = next;
        }
        return node;
    }
    int Size() const noexcept { return static_cast<int>(m_parent.size()); }

    // Fall-backs, then the tree of fall-backs laid out so that each node's
    // subtree is the range [Enter, Leave) of places. False when stopped.
    bool Finish(const std::vector<char>& isPattern, WorkMeter& meter) {
        const int size = Size();
        // Nodes by depth: a node's fall-back is shallower than it.
        std::vector<int> byDepth(static_cast<size_t>(size));
        {
            std::vector<int> perDepth;
            for (const int d : m_depth) {
                if (static_cast<size_t>(d) >= perDepth.size()) {
                    perDepth.resize(static_cast<size_t>(d) + 1);
                }
                ++perDepth[static_cast<size_t>(d)];
            }
            int at = 0;
            for (int& count : perDepth) {
                const int here = count;
                count = at;
                at += here;
            }
            for (int node = 0; node < size; ++node) {
                byDepth[static_cast<size_t>(perDepth[static_cast<size_t>(m_depth[static_cast<size_t>(node)])]++)] =
                    node;
            }
        }
        m_fallBack.assign(static_cast<size_t>(size), kRoot);
        m_reports.assign(static_cast<size_t>(size), 0);
        for (const int node : byDepth) {
            if (node == kRoot) {
                continue;
            }
            const size_t n = static_cast<size_t>(node);
            if (m_depth[n] > 1) {
                // The parent's fall-backs, longest first, until one goes on by this unit.
                for (int f = m_fallBack[static_cast<size_t>(m_parent[n])];; f = m_fallBack[static_cast<size_t>(f)]) {
                    const int next = Child(f, m_unit[n]);
                    if (next >= 0) {
                        m_fallBack[n] = next;
                        break;
                    }
                    if (f == kRoot) {
                        break;
                    }
                    if (meter.Add(1)) {
                        return false;
                    }
                }
            }
            m_reports[n] = static_cast<char>(isPattern[n] || m_reports[static_cast<size_t>(m_fallBack[n])]);
            if (meter.Add(1)) {
                return false;
            }
        }

        // The tree of fall-backs as lists of children, walked depth first.
        std::vector<int> first(static_cast<size_t>(size) + 1, 0);
        for (int node = 1; node < size; ++node) {
            ++first[static_cast<size_t>(m_fallBack[static_cast<size_t>(node)]) + 1];
        }
        for (int node = 0; node < size; ++node) {
            first[static_cast<size_t>(node) + 1] += first[static_cast<size_t>(node)];
        }
        std::vector<int> children(static_cast<size_t>(std::max(size - 1, 0)));
        {
            std::vector<int> fill(first.begin(), first.end() - 1);
            for (int node = 1; node < size; ++node) {
                children[static_cast<size_t>(fill[static_cast<size_t>(m_fallBack[static_cast<size_t>(node)])]++)] =
                    node;
            }
        }
        m_enter.assign(static_cast<size_t>(size), 0);
        m_leave.assign(static_cast<size_t>(size), 0);
        struct Visit {
            int Node;
            int Next; // the next child to visit
        };
        std::vector<Visit> stack{{kRoot, first[0]}};
        int clock = 0;
        m_enter[0] = clock++;
        while (!stack.empty()) {
            Visit& top = stack.back();
            if (top.Next == first[static_cast<size_t>(top.Node) + 1]) {
                m_leave[static_cast<size_t>(top.Node)] = clock;
                stack.pop_back();
                continue;
            }
            const int child = children[static_cast<size_t>(top.Next++)];
            m_enter[static_cast<size_t>(child)] = clock++;
            stack.push_back({child, first[static_cast<size_t>(child)]});
            if (meter.Add(1)) {
                return false;
            }
        }
        return true;
    }

    // The node reached from `node` by one more unit.
    int Step(int node, char16_t unit) const {
        for (;;) {
            const int next = Child(node, unit);
            if (next >= 0) {
                return next;
            }
            if (node == kRoot) {
                return kRoot;
            }
            node = m_fallBack[static_cast<size_t>(node)];
        }
    }
    // Some pattern ends where this node is reached.
    bool Reports(int node) const { return m_reports[static_cast<size_t>(node)] != 0; }
    int Enter(int node) const { return m_enter[static_cast<size_t>(node)]; }
    int Leave(int node) const { return m_leave[static_cast<size_t>(node)]; }
    int Depth(int node) const { return m_depth[static_cast<size_t>(node)]; }
    // The only unit that leaves the root, or 0 when there are several.
    char16_t OnlyFirstUnit() const {
        char16_t only = 0;
        int count = 0;
        for (int node = 1; node < Size(); ++node) {
            if (m_parent[static_cast<size_t>(node)] == kRoot) {
                only = m_unit[static_cast<size_t>(node)];
                ++count;
            }
        }
        return count == 1 ? only : 0;
    }

private:
    static std::uint64_t EdgeKey(int node, char16_t unit) { return (static_cast<std::uint64_t>(node) << 16) | unit; }

    std::unordered_map<std::uint64_t, int> m_edges;
    std::vector<int> m_parent{-1};
    std::vector<char16_t> m_unit{0};
    std::vector<int> m_depth{0};
    std::vector<int> m_fallBack;
    std::vector<char> m_reports;
    std::vector<int> m_enter;
    std::vector<int> m_leave;
};

// Sums over ranges of places, one place added at a time.
class RangeSums {
public:
    explicit RangeSums(int size) : m_tree(static_cast<size_t>(size) + 1, 0) {}
    void Add(int place) {
        for (size_t i = static_cast<size_t>(place) + 1; i < m_tree.size(); i += i & (~i + 1)) {
            ++m_tree[i];
        }
    }
    // Places in [from, to).
    int Sum(int from, int to) const { return Before(to) - Before(from); }

private:
    int Before(int place) const {
        int sum = 0;
        for (size_t i = static_cast<size_t>(place); i > 0; i -= i & (~i + 1)) {
            sum += m_tree[i];
        }
        return sum;
    }
    std::vector<int> m_tree;
};

} // namespace

std::vector<std::vector<int>> CountStartTagsBefore(std::u16string_view lower,
                                                   const std::vector<StartTagQuestions>& questions, WorkMeter& meter) {
    PatternAutomaton automaton;
    std::vector<int> ends(questions.size());
    for (size_t p = 0; p < questions.size(); ++p) {
        ends[p] = automaton.Add(questions[p].Pattern);
        if (meter.Add(static_cast<std::int64_t>(questions[p].Pattern.size()))) {
            return {};
        }
    }
    std::vector<char> isPattern(static_cast<size_t>(automaton.Size()), 0);
    for (const int node : ends) {
        isPattern[static_cast<size_t>(node)] = 1;
    }
    if (!automaton.Finish(isPattern, meter)) {
        return {};
    }

    // A place p of a pattern of length L is seen at t = p + L, once the
    // unit after it (or the end) is known; p < q is then t < q + L.
    struct Question {
        std::int64_t Until;
        std::uint32_t Pattern;
        std::uint32_t Index;
    };
    std::vector<Question> order;
    std::vector<std::vector<int>> answers(questions.size());
    for (size_t p = 0; p < questions.size(); ++p) {
        answers[p].assign(questions[p].Before.size(), 0);
        for (size_t k = 0; k < questions[p].Before.size(); ++k) {
            order.push_back({static_cast<std::int64_t>(questions[p].Before[k]) +
                                 static_cast<std::int64_t>(questions[p].Pattern.size()),
                             static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(k)});
        }
    }
    std::sort(order.begin(), order.end(), [](const Question& a, const Question& b) { return a.Until < b.Until; });
    if (meter.Add(static_cast<std::int64_t>(order.size()))) {
        return {};
    }

    RangeSums seen(automaton.Size());
    size_t asked = 0;
    // Answers the questions whose places are all seen by `t`.
    const auto answerUntil = [&](std::int64_t t) {
        for (; asked < order.size() && order[asked].Until <= t; ++asked) {
            const Question& q = order[asked];
            const int end = ends[q.Pattern];
            answers[q.Pattern][q.Index] = seen.Sum(automaton.Enter(end), automaton.Leave(end));
        }
    };
    // Away from the root only the one first unit leads on: the stretches
    // without it are passed at once.
    const char16_t firstUnit = automaton.OnlyFirstUnit();
    const size_t size = lower.size();
    int node = PatternAutomaton::kRoot;
    for (size_t i = 0; i < size;) {
        if (node == PatternAutomaton::kRoot && firstUnit != 0) {
            const size_t next = lower.find(firstUnit, i);
            const size_t to = next == std::u16string_view::npos ? size : next;
            if (meter.Add(static_cast<std::int64_t>(to - i) + 1)) {
                return {};
            }
            i = to;
            if (i == size) {
                break;
            }
        } else if (meter.Add(1)) {
            return {};
        }
        node = automaton.Step(node, lower[i]);
        ++i;
        answerUntil(static_cast<std::int64_t>(i));
        if (automaton.Reports(node) && (i == size || !ContinuesName(lower[i]))) {
            seen.Add(automaton.Enter(node));
        }
    }
    answerUntil(std::numeric_limits<std::int64_t>::max());
    return answers;
}

} // namespace web_detail
