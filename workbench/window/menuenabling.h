#pragma once

namespace lumora {

// What the main menu's enabling depends on, gathered by the window when a top-level menu opens.
struct MenuContext {
    bool projectSelected = false; // the project list is not empty and has a selected row
    bool urlSelected = false;     // the URL list is not empty and has a selected row
    bool urlListEmpty = true;
    bool urlClipboardEmpty = true;     // TMP/Clip/clip.dat does not exist
    bool screenshotShown = false;      // the properties pane shows a screenshot image
    bool screenshotFileExists = false; // the current screenshot path names an existing file
    int previewStyle = 1;
};

struct MenuEnabling {
    // " File "
    bool newProject = true;
    bool renameProject = false;
    bool deleteProject = false;
    // " Review"
    bool reloadReview = false;
    bool generateReview = false;
    bool style = false;
    int checkedStyle = 1;
    // " URL "
    bool browseUrl = false;
    bool newUrl = false;
    bool editUrl = false;
    bool deleteUrl = false;
    bool cutUrl = false;
    bool copyUrl = false;
    bool pasteUrl = false;
    bool importUrl = false;
    // "Screenshot "
    bool screenshot = false;
    // " Tools "
    bool checkUrl = false;
    bool updateProject = false;
    bool search = false;
    bool options = true;
};

MenuEnabling ComputeMenuEnabling(const MenuContext& context);

} // namespace lumora
