#pragma once

#include <QPointer>
#include <QtGlobal>
#include <initializer_list>

class QWebEnginePage;

namespace lumora {

// An option set from its member numbers; numbers outside 0 to 18 are left out.
constexpr quint32 WebOptionMembers(std::initializer_list<int> members) {
    quint32 set = 0;
    for (int member : members) {
        if (member >= 0 && member <= 18)
            set |= quint32{1} << member;
    }
    return set;
}

// The download options of a browser: which parts of a page it may fetch and run. An option set
// holds the members 0 to 18 (bit n = member n); the flag word ORs the download-control flag of
// each member (the table is in webresource.cpp).
//
// apply() hands the word to the engine: images to AutoLoadImages; videos to autoplay and
// background sounds to the page's audio (muted without them); no scripts to JavascriptEnabled;
// no Java and both embedded-control flags to PluginsEnabled; silent to the page's quiet mode
// (no script dialogs, certificate errors refused, no error pages). The other flags have no
// engine counterpart: they stay in the word and change nothing.
class TWebResource {
public:
    using OptionSet = quint32;

    static constexpr int kMemberCount = 19;
    static constexpr quint32 kImages = 0x10;
    static constexpr quint32 kVideos = 0x20;
    static constexpr quint32 kBackgroundSounds = 0x40;
    static constexpr quint32 kNoScripts = 0x80;
    static constexpr quint32 kNoJava = 0x100;
    static constexpr quint32 kNoRunEmbeddedControls = 0x200;
    static constexpr quint32 kNoDownloadEmbeddedControls = 0x400;
    static constexpr quint32 kSilent = 0x40000000;

    static constexpr OptionSet Members(std::initializer_list<int> members) {
        return WebOptionMembers(members);
    }

    static constexpr OptionSet kEmptySet = 0;
    static constexpr OptionSet kNewSet = WebOptionMembers({0, 1, 2});
    // Worker start-up: images, videos and sounds; no scripts, no Java; silent.
    static constexpr OptionSet kStartupSet = WebOptionMembers({0, 1, 2, 3, 4, 17});
    // A job that wants neither screenshot nor thumbnail: nothing but the text.
    static constexpr OptionSet kTextOnlySet = WebOptionMembers({3, 4, 17});

    // The OR of the flags of the set's members; members above 18 are ignored.
    static quint32 FlagWord(OptionSet set);

    // Serves the given page, or none; a page given gets the new object's options at once.
    explicit TWebResource(QWebEnginePage* page = nullptr);

    OptionSet options() const { return m_options; }
    quint32 flagWord() const { return m_flagWord; }

    // Stores the set and its flag word and applies them to the page served. Nothing happens
    // when the set is the current one. Loaded documents keep the options they were loaded
    // with: the caller refreshes the page afterwards.
    void setOptions(OptionSet set);

    // Hands the current flag word to the page's settings and quiet mode.
    void apply(QWebEnginePage* page) const;

    // A page that nobody sees or hears (a hidden worker's) keeps its audio muted, whatever the
    // options say about sounds; applied at once to the page served.
    void setAlwaysMuted(bool muted);
    bool alwaysMuted() const { return m_alwaysMuted; }
    // The engine fetches each page's site icon for a window to show. A program that fetches the
    // icon itself turns this off, so that nothing asks for it twice.
    void setLoadsPageIcons(bool loads);

private:
    QPointer<QWebEnginePage> m_page;
    bool m_alwaysMuted = false;
    bool m_loadsPageIcons = true;
    OptionSet m_options = kNewSet;
    quint32 m_flagWord;
};

} // namespace lumora
