/*
 * Checks how the option set of a TWebResource becomes a flag word and what that word does to a
 * BrowserPage. The first tests are plain bit arithmetic and need no page. The later ones attach a
 * resource to a page, call setOptions and read the effect back from the page's settings, its audio
 * mute and its silent state. A permanent mute lies over the options: it wins while it is on, and
 * the options count again once it is lifted.
 */
#include "browser/browserpage.h"
#include "browser/webresource.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(TWebResource, flagWordIsTheOrOfTheMembersFlags) {
    // A set has one bit for each member number, but a member's flag is another bit: member 17
    // gives 0x40000000, which is bit 30. The five members 5 to 9 give the five bits of 0x3E00.
    const struct {
        TWebResource::OptionSet set;
        quint32 word;
    } cases[] = {
        {TWebResource::kEmptySet, 0},
        {TWebResource::kNewSet, 0x70},
        {TWebResource::kStartupSet, 0x400001F0},
        {TWebResource::kTextOnlySet, 0x40000180},
        {TWebResource::Members({5, 6, 7, 8, 9}), 0x3E00},
        {TWebResource::Members({10, 11, 12, 13, 14}), 0x7C000},
        {TWebResource::Members({15, 16, 18}), 0xB0000000},
        {TWebResource::Members({17, 19, 31}), 0x40000000}, // members above 18 never count
    };
    for (const auto& c : cases)
        EXPECT_EQ(TWebResource::FlagWord(c.set), c.word) << std::hex << c.set;
}

TEST(TWebResource, newObjectHoldsImagesVideosAndSounds) {
    TWebResource resource;
    EXPECT_EQ(resource.options(), TWebResource::Members({0, 1, 2}));
    EXPECT_EQ(resource.flagWord(), 0x70u);
    // Bit 25 stands for a member above 18. setOptions drops it, so the set itself reads back
    // without it, not just the flag word.
    resource.setOptions(TWebResource::kTextOnlySet | (1u << 25));
    EXPECT_EQ(resource.options(), TWebResource::kTextOnlySet);
    EXPECT_EQ(resource.flagWord(), 0x40000180u);
}

struct PageState {
    bool images;
    bool scripts;
    bool plugins;
    bool autoplay;
    bool muted;
    bool silent;
};

// The values are listed in the order of PageState's fields and must stay in it. Autoplay is the
// opposite of the setting that asks for a user gesture, and silent is true only if the page is
// silent and its error pages are off too.
PageState ReadState(BrowserPage& page) {
    QWebEngineSettings* settings = page.settings();
    return {settings->testAttribute(QWebEngineSettings::AutoLoadImages),
            settings->testAttribute(QWebEngineSettings::JavascriptEnabled),
            settings->testAttribute(QWebEngineSettings::PluginsEnabled),
            !settings->testAttribute(QWebEngineSettings::PlaybackRequiresUserGesture),
            page.isAudioMuted(),
            page.isSilent() && !settings->testAttribute(QWebEngineSettings::ErrorPageEnabled)};
}

TEST(TWebResource, setOptionsHandsTheFlagWordToThePage) {
    // Locals are destroyed in reverse order, so the resource goes first, then the page, then the
    // profile the page depends on.
    QWebEngineProfile profile;
    BrowserPage page(&profile, nullptr);
    // Plugins are off in the engine by default. They are turned on before the resource exists, so
    // the first two rows show them being switched off and the empty set after them shows them on
    // again.
    page.settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    TWebResource resource(&page);

    const struct {
        const char* name;
        TWebResource::OptionSet set;
        PageState expected;
    } cases[] = {
        // expected: images, scripts, plugins, autoplay, muted, silent
        {"start-up", TWebResource::kStartupSet, {true, false, false, true, false, true}},
        {"text-only", TWebResource::kTextOnlySet, {false, false, false, false, true, true}},
        {"empty", TWebResource::kEmptySet, {false, true, true, false, true, false}},
        {"embedded controls", TWebResource::Members({0, 5}), {true, true, false, false, true, false}},
        {"new", TWebResource::kNewSet, {true, true, true, true, false, false}},
    };
    // The same page goes through all the sets in turn, so each row also checks that nothing is
    // left over from the one before.
    for (const auto& c : cases) {
        resource.setOptions(c.set);
        const PageState state = ReadState(page);
        EXPECT_EQ(state.images, c.expected.images) << c.name;
        EXPECT_EQ(state.scripts, c.expected.scripts) << c.name;
        EXPECT_EQ(state.plugins, c.expected.plugins) << c.name;
        EXPECT_EQ(state.autoplay, c.expected.autoplay) << c.name;
        EXPECT_EQ(state.muted, c.expected.muted) << c.name;
        EXPECT_EQ(state.silent, c.expected.silent) << c.name;
    }
}

// A hidden worker's page is never heard, although its options let sounds play.
TEST(TWebResource, anAlwaysMutedPageStaysMutedWhateverTheOptions) {
    QWebEngineProfile profile;
    BrowserPage page(&profile, nullptr);
    TWebResource resource(&page);
    resource.setAlwaysMuted(true);
    // By the table in the test above, the start-up and new sets would leave the page audible, so
    // those two prove the mute; the other two mute the page anyway.
    for (const TWebResource::OptionSet set : {TWebResource::kStartupSet, TWebResource::kNewSet,
                                              TWebResource::kTextOnlySet, TWebResource::kEmptySet}) {
        resource.setOptions(set);
        EXPECT_TRUE(page.isAudioMuted()) << std::hex << set;
    }
    // The other settings still follow the options.
    resource.setOptions(TWebResource::kStartupSet);
    EXPECT_TRUE(page.settings()->testAttribute(QWebEngineSettings::AutoLoadImages));
    // Lifting the mute applies the options already in force at once, without another call to
    // setOptions.
    resource.setAlwaysMuted(false);
    EXPECT_FALSE(page.isAudioMuted()) << "the start-up set plays sounds";
}

} // namespace
} // namespace lumora
