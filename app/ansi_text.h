// Byte-level rules for texts in the ANSI code page (GBK on the operators' machines).
#pragma once

namespace sorelune {

// In GBK a byte of 0x80 or more starts a double-byte character; its trail
// byte may look like an ASCII letter or a backslash and must be left alone.
inline bool StartsDoubleByte(unsigned char c) { return c >= 0x80; }

}  // namespace sorelune
