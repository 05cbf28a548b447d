#pragma once
// Wall-clock cost of frames, for the report's percentiles.
#include <algorithm>
#include <vector>

namespace iw {

class FrameTimes {
public:
    void add(double milliseconds) { _samples.push_back(milliseconds); }
    bool empty() const { return _samples.empty(); }
    /// The p-th percentile (0..100) by nearest rank; 0 when there are no samples.
    double percentile(double p) const {
        if (_samples.empty()) return 0;
        std::vector<double> s = _samples;
        std::sort(s.begin(), s.end());
        std::size_t rank = static_cast<std::size_t>(std::clamp(p / 100.0, 0.0, 1.0) * (s.size() - 1) + 0.5);
        return s[rank];
    }

private:
    std::vector<double> _samples;
};

} // namespace iw
