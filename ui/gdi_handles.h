// Owns a font or an icon of the window and gives it back on every path.
#pragma once

#include <windows.h>

namespace sorelune {

template <typename Handle, BOOL(WINAPI* Free)(Handle)>
class UniqueGdi {
public:
    UniqueGdi() = default;
    explicit UniqueGdi(Handle handle) : handle_(handle) {}
    ~UniqueGdi() { reset(); }

    UniqueGdi(const UniqueGdi&) = delete;
    UniqueGdi& operator=(const UniqueGdi&) = delete;
    UniqueGdi(UniqueGdi&& other) noexcept : handle_(other.release()) {}
    UniqueGdi& operator=(UniqueGdi&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    Handle release() {
        Handle handle = handle_;
        handle_ = nullptr;
        return handle;
    }

    void reset(Handle handle = nullptr) {
        if (handle_) (void)Free(handle_);  // nothing is left to do if the platform refuses
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

inline BOOL WINAPI DeleteFontObject(HFONT font) { return DeleteObject(font); }

using UniqueFont = UniqueGdi<HFONT, DeleteFontObject>;
using UniqueIcon = UniqueGdi<HICON, DestroyIcon>;

}  // namespace sorelune
