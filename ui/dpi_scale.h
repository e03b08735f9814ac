// The layout's 96-DPI pixels at another DPI: pure arithmetic, no window.
#pragma once

namespace sorelune {

// The DPI the control table and the window's size are written for.
inline constexpr int kBaseDpi = 96;

// `pixels` at `dpi`, rounded to the nearest pixel (halves away from zero), as MulDiv rounds.
int ScaledToDpi(int pixels, int dpi);

struct PixelBox {
    int left, top, width, height;
    bool operator==(const PixelBox& o) const {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};

// A box of the table at `dpi`. Its edges are scaled, not its size, so that
// boxes that meet at 96 DPI still meet, and never overlap, at any DPI.
PixelBox ScaledBox(const PixelBox& box, int dpi);

// A size of the window's font at `dpi` (its height or width), from the
// stock GUI font's, which the platform makes for the system DPI (`stockDpi`).
int FontSizeForDpi(int stockSize, int stockDpi, int dpi);
// Where the stock GUI font itself is the window's font: at 96 DPI on a 96-DPI system.
inline bool StockFontServes(int stockDpi, int dpi) { return dpi == kBaseDpi && stockDpi == kBaseDpi; }

}  // namespace sorelune
