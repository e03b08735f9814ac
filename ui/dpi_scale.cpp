// Scaling the layout's pixels.
#include "ui/dpi_scale.h"

#include <windows.h>

namespace sorelune {

int ScaledToDpi(int pixels, int dpi) { return dpi == kBaseDpi ? pixels : MulDiv(pixels, dpi, kBaseDpi); }

PixelBox ScaledBox(const PixelBox& box, int dpi) {
    const int left = ScaledToDpi(box.left, dpi);
    const int top = ScaledToDpi(box.top, dpi);
    return {left, top, ScaledToDpi(box.left + box.width, dpi) - left, ScaledToDpi(box.top + box.height, dpi) - top};
}

int FontSizeForDpi(int stockSize, int stockDpi, int dpi) {
    return stockDpi > 0 && stockDpi != dpi ? MulDiv(stockSize, dpi, stockDpi) : stockSize;
}

}  // namespace sorelune
