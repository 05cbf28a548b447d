#pragma once
// Screenshots as a person would look at them: pixels, medians and shares over boxes of a picture.
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace iw::test {

/// An RGB picture with channels in [0, 1], row 0 at the top.
class Picture {
public:
    bool load(const std::string& file) {
        int w = 0, h = 0, n = 0;
        std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(file.c_str(), &w, &h, &n, 3),
                                                             stbi_image_free);
        if (!data) return false;
        _w = w;
        _h = h;
        _pixels.assign(data.get(), data.get() + static_cast<std::size_t>(w) * h * 3);
        return true;
    }
    int width() const { return _w; }
    int height() const { return _h; }
    /// The pixel at fractions of the width and height.
    std::array<float, 3> at(int x, int y) const {
        const unsigned char* p = &_pixels[(static_cast<std::size_t>(y) * _w + x) * 3];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
    /// The per-channel median over a box given in fractions of the picture.
    std::array<float, 3> median(float x0, float y0, float x1, float y1) const {
        std::array<std::vector<float>, 3> ch;
        forBox(x0, y0, x1, y1, [&](int x, int y) {
            auto p = at(x, y);
            for (int k = 0; k < 3; ++k)
                ch[k].push_back(p[k]);
        });
        std::array<float, 3> out{};
        if (ch[0].empty()) return out;
        for (int k = 0; k < 3; ++k) {
            std::nth_element(ch[k].begin(), ch[k].begin() + ch[k].size() / 2, ch[k].end());
            out[k] = ch[k][ch[k].size() / 2];
        }
        return out;
    }
    /// The share of a box's pixels for which `f(pixel, x, y)` holds.
    template <class F> float share(float x0, float y0, float x1, float y1, F f) const {
        long hits = 0, all = 0;
        forBox(x0, y0, x1, y1, [&](int x, int y) {
            ++all;
            hits += f(at(x, y), x, y) ? 1 : 0;
        });
        return all ? static_cast<float>(hits) / all : 0.0f;
    }
    /// Mean absolute difference to another picture of the same size over a box.
    float difference(const Picture& o, float x0, float y0, float x1, float y1) const {
        double sum = 0;
        long n = 0;
        forBox(x0, y0, x1, y1, [&](int x, int y) {
            auto p = at(x, y), q = o.at(x, y);
            for (int k = 0; k < 3; ++k)
                sum += std::abs(p[k] - q[k]);
            n += 3;
        });
        return n ? static_cast<float>(sum / n) : 0.0f;
    }
    /// The mean x (pixels) of the box's pixels for which `f` holds; −1 when none does.
    template <class F> float meanX(float x0, float y0, float x1, float y1, F f) const {
        double sum = 0;
        long n = 0;
        forBox(x0, y0, x1, y1, [&](int x, int y) {
            if (f(at(x, y))) {
                sum += x;
                ++n;
            }
        });
        return n ? static_cast<float>(sum / n) : -1.0f;
    }

private:
    template <class F> void forBox(float x0, float y0, float x1, float y1, F f) const {
        // A fraction that lands a hair below a whole pixel (251.9999) still means that pixel.
        auto pixel = [](float share, int size) {
            return std::clamp(static_cast<int>(std::floor(share * static_cast<float>(size) + 1e-3f)), 0, size);
        };
        for (int y = pixel(y0, _h); y < pixel(y1, _h); ++y)
            for (int x = pixel(x0, _w); x < pixel(x1, _w); ++x)
                f(x, y);
    }
    int _w = 0, _h = 0;
    std::vector<unsigned char> _pixels;
};

inline float luminance(const std::array<float, 3>& c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

} // namespace iw::test
