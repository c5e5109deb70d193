/*
 * Checks the rules that decide which menu entries are enabled, without building a window. Each
 * test fills a MenuContext with the state of the selection, the lists and the clipboard, passes it
 * to ComputeMenuEnabling and reads the flags that come back. A selected project is the basic
 * condition for most entries; URLs in the list, a selected URL or a filled clipboard come on top
 * of it.
 */
#include "workbench/window/menuenabling.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

// The arguments say what is there, while two of the fields say what is empty, hence the negations.
// A call with `clipped` true gives urlClipboardEmpty false.
MenuContext Context(bool project, bool urlRows, bool urlSelected, bool clipped) {
    MenuContext c;
    c.projectSelected = project;
    c.urlListEmpty = !urlRows;
    c.urlSelected = urlSelected;
    c.urlClipboardEmpty = !clipped;
    return c;
}

TEST(MenuEnabling, FileAndToolsFollowTheSelection) {
    const MenuEnabling none = ComputeMenuEnabling(Context(false, false, false, false));
    EXPECT_TRUE(none.newProject);
    // New Project and the options are the entries here that work with nothing selected.
    EXPECT_FALSE(none.renameProject);
    EXPECT_FALSE(none.deleteProject);
    EXPECT_FALSE(none.checkUrl);
    EXPECT_FALSE(none.updateProject);
    EXPECT_FALSE(none.search);
    EXPECT_TRUE(none.options);

    const MenuEnabling project = ComputeMenuEnabling(Context(true, true, true, false));
    EXPECT_TRUE(project.renameProject);
    EXPECT_TRUE(project.deleteProject);
    EXPECT_TRUE(project.checkUrl);
    EXPECT_TRUE(project.updateProject);
    EXPECT_TRUE(project.search);
}

TEST(MenuEnabling, UrlMenuNeedsAProjectAndForSingleUrlsASelection) {
    struct Case {
        bool project, rows, selected, clipped;
        bool newUrl, edit, paste, import;
    };
    // The first row has everything except a project and still enables nothing. The third shows
    // that pasting needs a filled clipboard but no selected URL.
    const Case cases[] = {
        // project rows  sel    clip   new    edit   paste  import
        {false, true, true, true, false, false, false, false},
        {true, false, false, false, true, false, false, true},
        {true, false, false, true, true, false, true, true},
        {true, true, false, true, true, false, true, true},
        {true, true, true, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        const MenuEnabling e = ComputeMenuEnabling(Context(c.project, c.rows, c.selected, c.clipped));
        SCOPED_TRACE(testing::Message() << c.project << c.rows << c.selected << c.clipped);
        EXPECT_EQ(e.newUrl, c.newUrl);
        EXPECT_EQ(e.importUrl, c.import);
        EXPECT_EQ(e.pasteUrl, c.paste);
        // The entries that act on a single URL share one rule, so one column of the table covers
        // all five.
        for (bool single : {e.editUrl, e.deleteUrl, e.cutUrl, e.copyUrl, e.browseUrl})
            EXPECT_EQ(single, c.edit);
    }
}

TEST(MenuEnabling, ReviewNeedsUrlsAndAProjectAndMarksTheStyle) {
    MenuContext c = Context(true, false, false, false);
    EXPECT_FALSE(ComputeMenuEnabling(c).generateReview);
    c.urlListEmpty = false;
    c.previewStyle = 3;
    const MenuEnabling e = ComputeMenuEnabling(c);
    EXPECT_TRUE(e.reloadReview);
    EXPECT_TRUE(e.generateReview);
    EXPECT_TRUE(e.style);
    EXPECT_EQ(e.checkedStyle, 3);
    // The list still has URLs here, so it is the missing project alone that disables the style.
    c.projectSelected = false;
    EXPECT_FALSE(ComputeMenuEnabling(c).style);
}

TEST(MenuEnabling, ScreenshotEntriesNeedTheImageAndItsFile) {
    // No project is set in this context: the screenshot entries depend only on the image being
    // shown and its file existing. Either one alone is not enough.
    MenuContext c;
    c.screenshotShown = true;
    EXPECT_FALSE(ComputeMenuEnabling(c).screenshot);
    c.screenshotFileExists = true;
    EXPECT_TRUE(ComputeMenuEnabling(c).screenshot);
    c.screenshotShown = false;
    EXPECT_FALSE(ComputeMenuEnabling(c).screenshot);
}

} // namespace
} // namespace lumora
