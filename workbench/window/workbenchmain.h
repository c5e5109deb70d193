#pragma once

#include "common/apppaths.h"

#include <functional>

namespace lumora {

class LumoraApplication;
class TLumora;
class UserMessages;

struct WorkbenchStart {
    AppPaths paths;
    // Empty: the desktop's message boxes.
    UserMessages* messages = nullptr;
    // Called once the window shows, before the event loop runs.
    std::function<void(TLumora&)> started;
};

// Runs the workbench over the data folder until it ends, and returns the exit status: 0, also
// when another workbench already holds the data folder; 1 when the data folder cannot be written
// or the window cannot start (the user has been told why).
int RunWorkbench(LumoraApplication& app, const WorkbenchStart& start);

} // namespace lumora
