#pragma once
// Wall-clock cost of frames, for the report's percentiles. A fixed histogram: a run of any length
// keeps the same memory, and a percentile reads within 0.05 % of the exact sample.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace iw {

class FrameTimes {
public:
    FrameTimes() : _counts(bucketCount(), 0) {}

    void add(double milliseconds) {
        if (!std::isfinite(milliseconds)) return;
        if (_count == 0 || milliseconds < _min) _min = milliseconds;
        if (_count == 0 || milliseconds > _max) _max = milliseconds;
        ++_count;
        ++_counts[bucketOf(milliseconds)];
    }
    bool empty() const { return _count == 0; }
    std::uint64_t count() const { return _count; }

    /// The p-th percentile (0..100) by nearest rank; 0 when there are no samples. The fastest and
    /// slowest frames read exactly, the others as the middle of their bucket.
    double percentile(double p) const {
        if (_count == 0) return 0;
        const auto rank = static_cast<std::uint64_t>(std::clamp(p / 100.0, 0.0, 1.0) * (_count - 1) + 0.5);
        if (rank == 0) return _min;
        if (rank == _count - 1) return _max;
        std::uint64_t seen = 0;
        for (int b = 0; b < bucketCount(); ++b) {
            seen += _counts[b];
            if (seen > rank) return std::clamp(middleOf(b), _min, _max);
        }
        return _max;
    }

private:
    // Buckets grow by 0.1 % from 0.1 µs to 100 s: about 20 700 counters.
    static constexpr double kSmallest = 1e-4;
    static constexpr double kLargest = 1e5;
    static constexpr double kGrowth = 1.001;
    // Worked out on first use: as static data members their order of initialization is not
    // guaranteed, and a bucket count made from an unset growth is no count at all.
    static double logGrowth() {
        static const double value = std::log(kGrowth);
        return value;
    }
    static int bucketCount() {
        static const int value = static_cast<int>(std::ceil(std::log(kLargest / kSmallest) / logGrowth())) + 1;
        return value;
    }

    static int bucketOf(double ms) {
        if (ms <= kSmallest) return 0;
        const double b = std::floor(std::log(ms / kSmallest) / logGrowth());
        return static_cast<int>(std::min(b, static_cast<double>(bucketCount() - 1)));
    }
    static double middleOf(int b) { return kSmallest * std::exp((b + 0.5) * logGrowth()); }

    std::vector<std::uint32_t> _counts;
    std::uint64_t _count = 0;
    double _min = 0;
    double _max = 0;
};

} // namespace iw
