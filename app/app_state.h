// The texts that the window's handlers share from start to exit.
#pragma once

#include <string>

namespace sorelune {

// The main program's installation directory, with its closing backslash.
inline constexpr char kInstallDir[] = "C:\\Program Files\\Tolvex\\Corvanta\\";

struct AppState {
    std::string installDir;
    // Values of the three flags between loading and saving.
    std::string autoOverlay;
    std::string huntPortFlag;
    std::string devLogFlag;

    // The exit action: gives up every text once the window is gone.
    void Release() {
        for (std::string* text : {&installDir, &devLogFlag, &autoOverlay, &huntPortFlag}) {
            std::string().swap(*text);
        }
    }
};

}  // namespace sorelune
