#include "workbench/window/menuenabling.h"

namespace lumora {

MenuEnabling ComputeMenuEnabling(const MenuContext& c) {
    MenuEnabling e;
    e.renameProject = e.deleteProject = c.projectSelected;

    const bool reviewable = !c.urlListEmpty && c.projectSelected;
    e.reloadReview = e.generateReview = e.style = reviewable;
    e.checkedStyle = c.previewStyle;

    // The URL entries need an open project; those that act on one URL need a selected URL too.
    e.newUrl = e.importUrl = c.projectSelected;
    e.pasteUrl = c.projectSelected && !c.urlClipboardEmpty;
    e.browseUrl = e.editUrl = e.deleteUrl = e.cutUrl = e.copyUrl = c.projectSelected && c.urlSelected;

    e.screenshot = c.screenshotShown && c.screenshotFileExists;
    e.checkUrl = e.updateProject = e.search = c.urlSelected;
    return e;
}

} // namespace lumora
