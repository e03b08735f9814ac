// The layout's pixels at 120, 144 and 192 DPI, and the font made for a DPI.
#include "ui/dpi_scale.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

struct PixelCase {
    int pixels, dpi, scaled;
};

TEST(ScaledToDpi, RoundsToTheNearestPixelWithHalvesUp) {
    const PixelCase cases[] = {
        {0, 144, 0},     {16, 96, 16},    {16, 120, 20},   {16, 144, 24},  {16, 192, 32},
        {79, 96, 79},    {79, 120, 99},   {79, 144, 119},  {79, 192, 158},  // 98.75, 118.5
        {278, 120, 348}, {319, 120, 399}, {278, 144, 417}, {319, 144, 479}, {278, 192, 556}, {319, 192, 638},
        {1, 120, 1},     {1, 144, 2},     {3, 120, 4},     {3, 144, 5},    {5, 120, 6},  {7, 120, 9},  // odd sizes
        {-3, 144, -5},  // halves away from zero, as MulDiv rounds
    };
    for (const PixelCase& c : cases) EXPECT_EQ(ScaledToDpi(c.pixels, c.dpi), c.scaled) << c.pixels << " at " << c.dpi;
}

struct BoxCase {
    PixelBox box;
    int dpi;
    PixelBox scaled;
};

TEST(ScaledBox, ScalesTheEdgesSoThatBoxesThatMeetStillMeet) {
    const BoxCase cases[] = {
        {{16, 16, 64, 24}, 96, {16, 16, 64, 24}},
        {{16, 16, 64, 24}, 120, {20, 20, 80, 30}},
        {{16, 16, 64, 24}, 144, {24, 24, 96, 36}},
        {{16, 16, 64, 24}, 192, {32, 32, 128, 48}},
        // The unit label one pixel above its row: an odd top.
        {{240, 79, 24, 24}, 120, {300, 99, 30, 30}},
        {{240, 79, 24, 24}, 144, {360, 119, 36, 36}},
        {{240, 79, 24, 24}, 192, {480, 158, 48, 48}},
        {{80, 248, 112, 32}, 144, {120, 372, 168, 48}},
        // Odd sizes: the size is what lies between the scaled edges (1.25..7.5
        // and 1.25..10 at 120; 1.5..9 and 1.5..12 at 144), not the size scaled.
        {{1, 1, 5, 7}, 120, {1, 1, 7, 9}},
        {{1, 1, 5, 7}, 144, {2, 2, 7, 10}},
        {{3, 5, 3, 3}, 120, {4, 6, 4, 4}},
    };
    for (const BoxCase& c : cases) {
        const PixelBox got = ScaledBox(c.box, c.dpi);
        EXPECT_EQ(got, c.scaled) << c.box.left << "," << c.box.top << " " << c.box.width << "x" << c.box.height << " at "
                                 << c.dpi << ": " << got.left << "," << got.top << " " << got.width << "x"
                                 << got.height;
    }
}

TEST(ScaledBox, BoxesSideBySideAtNinetySixMeetAtEveryDpi) {
    // A label up to x = 80 and its edit box from x = 80; rows 8 pixels apart.
    const PixelBox label = {16, 48, 64, 24}, edit = {80, 48, 176, 24}, below = {80, 80, 152, 24};
    for (int dpi = 96; dpi <= 288; ++dpi) {
        const PixelBox l = ScaledBox(label, dpi), e = ScaledBox(edit, dpi), b = ScaledBox(below, dpi);
        EXPECT_EQ(l.left + l.width, e.left) << dpi;
        EXPECT_LT(e.top + e.height, b.top) << dpi;
    }
}

struct FontCase {
    int stockSize, stockDpi, dpi, size;
};

TEST(FontSizeForDpi, ScalesFromTheDpiTheStockFontWasMadeFor) {
    const FontCase cases[] = {
        {-12, 96, 96, -12},   {-12, 96, 120, -15},  {-12, 96, 144, -18}, {-12, 96, 192, -24},
        {-18, 144, 144, -18},  // made for the system DPI already
        {-18, 144, 96, -12},   // a monitor at 100 % beside a system at 150 %
        {-11, 96, 120, -14},  {-13, 96, 144, -20},  // halves away from zero
        {0, 96, 144, 0},       // a width of 0 stays "as the face is"
        {-12, 0, 144, -12},    // no DPI known for the stock font: it is taken as it is
    };
    for (const FontCase& c : cases) {
        EXPECT_EQ(FontSizeForDpi(c.stockSize, c.stockDpi, c.dpi), c.size)
            << c.stockSize << " from " << c.stockDpi << " to " << c.dpi;
    }
}

TEST(StockFontServes, OnlyAtNinetySixOnANinetySixDpiSystem) {
    EXPECT_TRUE(StockFontServes(96, 96));
    EXPECT_FALSE(StockFontServes(96, 144));
    EXPECT_FALSE(StockFontServes(144, 144));
    EXPECT_FALSE(StockFontServes(144, 96));
}

}  // namespace
}  // namespace sorelune
