// The environment of the test programs, read through the platform.
#pragma once

#include <windows.h>

#include <string>

namespace sorelune {

// A variable of this process's environment; empty when it is not set.
inline std::string EnvironmentValue(const char* name) {
    const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
    if (size == 0) return std::string();
    std::string value(size, '\0');
    const DWORD length = GetEnvironmentVariableA(name, &value[0], size);
    value.resize(length < size ? length : 0);
    return value;
}

}  // namespace sorelune
