// Owns one kernel handle and closes it on every path.
#pragma once

#include <windows.h>

namespace sorelune {

// Treats both NULL and INVALID_HANDLE_VALUE as empty: OpenProcess fails
// with the one, CreateToolhelp32Snapshot and CreateFileW with the other.
// `Close` ends the handle: CloseHandle itself, or another call for
// handles made through another table or of another kind.
template <typename Close>
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() { reset(); }

    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

    HANDLE release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }

    void reset(HANDLE handle = nullptr) {
        if (*this) Close()(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

struct CloseKernelHandle {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = OwnedHandle<CloseKernelHandle>;

}  // namespace sorelune
