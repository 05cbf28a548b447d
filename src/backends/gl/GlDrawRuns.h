#pragma once
// Draws that can share one call: runs of items with equal keys (the same mesh, texture and
// lighting), each drawn as one instanced call. Opaque things may be drawn in any order, so every
// item joins the run of its key, the runs in the order their keys first come; blended things must
// keep their back-to-front order, so only neighbours join.
#include <cstddef>
#include <vector>

namespace iw {

template <class Key> class GlDrawRuns {
public:
    enum class Order { Any, Kept };
    struct Run {
        Key key;
        std::vector<std::size_t> items; // indices into the keys, in their order
    };

    static std::vector<Run> group(const std::vector<Key>& keys, Order order) {
        std::vector<Run> runs;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            Run* run = order == Order::Kept ? lastIfSame(runs, keys[i]) : find(runs, keys[i]);
            if (!run) {
                runs.push_back({keys[i], {}});
                run = &runs.back();
            }
            run->items.push_back(i);
        }
        return runs;
    }

private:
    static Run* lastIfSame(std::vector<Run>& runs, const Key& key) {
        return !runs.empty() && runs.back().key == key ? &runs.back() : nullptr;
    }
    static Run* find(std::vector<Run>& runs, const Key& key) {
        for (Run& run : runs)
            if (run.key == key) return &run;
        return nullptr;
    }
};

} // namespace iw
