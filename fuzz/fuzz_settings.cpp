// Any bytes as the text of kvt.ini: parsing and reading the settings must neither crash nor let a
// value out of its corrected range; the parsed text must come back unchanged when written.
#include "workbench/store/inifile.h"
#include "workbench/store/secretstore.h"
#include "workbench/store/settings.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

using lumora::IniFile;
using lumora::Settings;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool Within(int value, int low, int high) {
    return value >= low && value <= high;
}

void RequireCorrected(const Settings& s, QSize screen) {
    Require(Within(s.saveDocType, 1, 4) && Within(s.saveScrType, 1, 5) && Within(s.previewStyle, 1, 3));
    Require(Within(s.threadCount, 1, 10) && Within(s.scrSize, 1, 6));
    Require(Within(s.scrWidth, 1, 2400) && Within(s.scrHeight, 1, 2400));
    const lumora::WindowSettings& w = s.window;
    Require(Within(w.showMode, 1, 2));
    Require(w.height <= screen.height() - 30 && w.width <= screen.width());
    Require(w.top <= screen.height() - 64 && w.left <= screen.width() - 64);
    Require(w.wbHeight <= screen.height() - 30 && w.wbWidth <= screen.width());
    Require(w.wbTop <= screen.height() - 64 && w.wbLeft <= screen.width() - 64);
    for (int column : w.projectColumns)
        Require(Within(column, 0, 4));
    for (int column : w.urlColumns)
        Require(Within(column, 0, 5));
    for (int width : w.projectColumnWidths)
        Require(width >= 4);
    for (int width : w.urlColumnWidths)
        Require(width >= 4);
}

// A text whose line breaks all agree and that ends in one is written back byte for byte.
bool HasUniformLineBreaks(QByteArrayView text) {
    return !text.contains('\r') && (text.isEmpty() || text.endsWith('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const IniFile ini = IniFile::FromText(text);
    if (HasUniformLineBreaks(text))
        Require(ini.toText() == text);

    // No key file: protected values reveal nothing, and nothing is created.
    static const lumora::SecretStore noKey(QStringLiteral("/nonexistent/varnel-lumora/secret.key"));
    const QSize screen(1024, 768);
    RequireCorrected(lumora::ReadSettings(ini, screen, noKey), screen);

    // A value set is read back, wherever the text put its sections.
    IniFile changed = ini;
    changed.setValue(u"Update", u"ThreadCount", QStringLiteral("7"));
    Require(lumora::ReadSettings(IniFile::FromText(changed.toText()), screen, noKey).threadCount == 7);
    return 0;
}
