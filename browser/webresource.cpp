#include "browser/webresource.h"

#include "browser/browserpage.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <array>

namespace lumora {

namespace {

// The download-control flag of each member, by member number.
constexpr std::array<quint32, TWebResource::kMemberCount> kMemberFlags = {
    0x10,       // 0 download images
    0x20,       // 1 play videos
    0x40,       // 2 play background sounds
    0x80,       // 3 no scripts
    0x100,      // 4 no Java
    0x200,      // 5 do not run embedded controls
    0x400,      // 6 do not download embedded controls
    0x800,      // 7 download only, do not display
    0x1000,     // 8 no frame download
    0x2000,     // 9 resynchronize: ignore cached copies
    0x4000,     // 10 request past caches
    0x8000,     // 11 no element behaviours
    0x10000,    // 12 ignore the character set of meta elements
    0x20000,    // 13 URL encoding: UTF-8 off
    0x40000,    // 14 URL encoding: UTF-8 on
    0x10000000, // 15 force offline
    0x20000000, // 16 no client pull
    0x40000000, // 17 silent: no dialogs
    0x80000000, // 18 offline when not connected
};

} // namespace

quint32 TWebResource::FlagWord(OptionSet set) {
    quint32 word = 0;
    for (int member = 0; member < kMemberCount; ++member) {
        if (set & (OptionSet{1} << member))
            word |= kMemberFlags[member];
    }
    return word;
}

TWebResource::TWebResource(QWebEnginePage* page) : m_page(page), m_flagWord(FlagWord(kNewSet)) {
    if (m_page)
        apply(m_page);
}

void TWebResource::setOptions(OptionSet set) {
    set &= Members({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    if (set == m_options)
        return;
    m_options = set;
    m_flagWord = FlagWord(set);
    if (m_page)
        apply(m_page);
}

void TWebResource::setAlwaysMuted(bool muted) {
    m_alwaysMuted = muted;
    if (m_page)
        apply(m_page);
}

void TWebResource::setLoadsPageIcons(bool loads) {
    m_loadsPageIcons = loads;
    if (m_page)
        apply(m_page);
}

void TWebResource::apply(QWebEnginePage* page) const {
    if (!page)
        return;
    const auto has = [this](quint32 flag) {
        return (m_flagWord & flag) != 0;
    };
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, has(kImages));
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, !has(kVideos));
    page->setAudioMuted(m_alwaysMuted || !has(kBackgroundSounds));
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !has(kNoScripts));
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, !has(kNoJava) &&
                                                                   !has(kNoRunEmbeddedControls) &&
                                                                   !has(kNoDownloadEmbeddedControls));
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, !has(kSilent));
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, m_loadsPageIcons);
    if (auto* browserPage = qobject_cast<BrowserPage*>(page))
        browserPage->setSilent(has(kSilent));
}

} // namespace lumora
