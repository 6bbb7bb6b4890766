#pragma once
// Pixel checks for screenshots, so a blank or unpainted image fails: how many
// pixels hold a given colour, and how many are dark enough to be text.
#include "base/ui/rg_WeiTuDuiXiangLei.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Pixels of exactly `colour` (0x00BBGGRR).
inline int CountPixelsOfColour(const rg_WeiTuDuiXiangLei& image, std::uint32_t colour) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            count += image.GetPixelColour(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// Pixels whose every channel is below 0x60: glyphs of dark text, lines, frames.
inline int CountDarkPixels(const rg_WeiTuDuiXiangLei& image) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            const std::uint32_t c = image.GetPixelColour(x, y);
            count += std::max({c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}) < 0x60 ? 1 : 0;
        }
    }
    return count;
}

// Writes the image as `name`.png to the test's artifacts folder, when it has one.
inline void SaveArtifactPng(const rg_WeiTuDuiXiangLei& image, const std::string& name) {
#ifdef RG_ARTIFACT_DIR
    std::filesystem::create_directories(RG_ARTIFACT_DIR);
    const std::vector<std::uint8_t> png = image.ToPng();
    std::ofstream(std::string(RG_ARTIFACT_DIR) + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
#else
    (void)image;
    (void)name;
#endif
}

// Pixels that differ between two images, leaving out a frame of `inset`
// pixels on every side (where a focus mark may be); images of different
// sizes differ in every pixel of the larger.
inline int DifferingPixels(const rg_WeiTuDuiXiangLei& a, const rg_WeiTuDuiXiangLei& b, int inset = 0) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) {
        return std::max(a.GetWidth() * a.GetHeight(), b.GetWidth() * b.GetHeight());
    }
    int count = 0;
    for (int y = inset; y < a.GetHeight() - inset; ++y) {
        for (int x = inset; x < a.GetWidth() - inset; ++x) {
            count += a.GetPixelColour(x, y) != b.GetPixelColour(x, y) ? 1 : 0;
        }
    }
    return count;
}

// The first and last column from `fromX` on in which two images of one size
// differ, leaving out `inset` pixels on every side; {-1, -1} when they do
// not differ there.
inline std::pair<int, int> DifferingColumns(const rg_WeiTuDuiXiangLei& a, const rg_WeiTuDuiXiangLei& b, int inset = 0,
                                            int fromX = 0) {
    std::pair<int, int> columns{-1, -1};
    for (int x = std::max(inset, fromX); x < std::min(a.GetWidth(), b.GetWidth()) - inset; ++x) {
        for (int y = inset; y < std::min(a.GetHeight(), b.GetHeight()) - inset; ++y) {
            if (a.GetPixelColour(x, y) != b.GetPixelColour(x, y)) {
                columns.first = columns.first < 0 ? x : columns.first;
                columns.second = x;
                break;
            }
        }
    }
    return columns;
}
