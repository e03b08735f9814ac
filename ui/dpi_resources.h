// The window's font and icons, made for a DPI.
#pragma once

#include <windows.h>

#include "ui/gdi_handles.h"

namespace sorelune {

// The default GUI font's face at `dpi`; empty where the stock font itself
// serves or the font could not be made (the stock font then stands in).
UniqueFont MakeFontForDpi(int dpi);

// The program's icon at the size `dpi` asks for SM_CXICON or SM_CXSMICON.
UniqueIcon LoadIconForDpi(HINSTANCE instance, int sizeMetric, int dpi);

}  // namespace sorelune
