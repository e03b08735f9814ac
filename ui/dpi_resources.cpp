// Font and icons for a DPI, from the platform's own.
#include "ui/dpi_resources.h"

#include "ui/resource.h"
#include "ui/dpi_scale.h"
#include "ui/window_dpi.h"

namespace sorelune {

UniqueFont MakeFontForDpi(int dpi) {
    const int stockDpi = SystemDpi();
    if (StockFontServes(stockDpi, dpi)) return UniqueFont();
    LOGFONTW font = {};
    if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font)) return UniqueFont();
    font.lfHeight = FontSizeForDpi(font.lfHeight, stockDpi, dpi);
    font.lfWidth = FontSizeForDpi(font.lfWidth, stockDpi, dpi);
    return UniqueFont(CreateFontIndirectW(&font));
}

UniqueIcon LoadIconForDpi(HINSTANCE instance, int sizeMetric, int dpi) {
    const int size = SystemMetricForDpi(sizeMetric, dpi);
    return UniqueIcon(
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace sorelune
