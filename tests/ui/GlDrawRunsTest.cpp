// The grouping of draws into instanced calls: opaque meshes of one kind share a call wherever they
// come in the list; blended ones only with their neighbours, so that back to front stays so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/gl/GlDrawRuns.h"

namespace iw::test {
namespace {

using Runs = GlDrawRuns<char>;

/// The runs as text: "A:0,2 B:1" is a run of key A with items 0 and 2, then one of B.
std::string describe(const std::vector<Runs::Run>& runs) {
    std::string out;
    for (const auto& run : runs) {
        out += (out.empty() ? "" : " ") + std::string(1, run.key) + ":";
        for (std::size_t i = 0; i < run.items.size(); ++i)
            out += (i ? "," : "") + std::to_string(run.items[i]);
    }
    return out;
}

TEST(GlDrawRuns, GroupsByKeyWhereOrderIsFreeAndOnlyNeighboursWhereItIsKept) {
    struct Case {
        std::string keys;
        Runs::Order order;
        std::string runs;
    };
    const Case cases[] = {
        {"", Runs::Order::Any, ""},
        {"AAAA", Runs::Order::Any, "A:0,1,2,3"},
        {"ABACB", Runs::Order::Any, "A:0,2 B:1,4 C:3"},
        {"", Runs::Order::Kept, ""},
        {"AAAA", Runs::Order::Kept, "A:0,1,2,3"},
        {"AABAA", Runs::Order::Kept, "A:0,1 B:2 A:3,4"},
        {"ABAB", Runs::Order::Kept, "A:0 B:1 A:2 B:3"},
    };
    for (const Case& c : cases) {
        const std::vector<char> keys(c.keys.begin(), c.keys.end());
        EXPECT_EQ(describe(Runs::group(keys, c.order)), c.runs)
            << c.keys << (c.order == Runs::Order::Any ? " in any order" : " in kept order");
    }
}

} // namespace
} // namespace iw::test
