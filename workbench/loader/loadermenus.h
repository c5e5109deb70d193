#pragma once

#include "browser/browsercontrol.h"

#include <QList>
#include <QString>

// The choices under the loader's Encoding, Font Size and Save as... buttons.
namespace lumora {

struct TextEncodingChoice {
    QString caption;
    QString name; // empty: the engine's own choice
};

// The text encodings a page without its own can be shown in.
const QList<TextEncodingChoice>& TextEncodingChoices();

struct FontSizeChoice {
    QString caption;
    qreal zoom;
};

// "Largest" to "Smallest".
const QList<FontSizeChoice>& FontSizeChoices();

// The save dialog's file types, the first one preselected.
QString SaveFormatFilters();
BrowserControl::SaveFormat SaveFormatOfFilter(const QString& filter, const QString& path);
// A file name from the page's title, with the characters a file name cannot hold left out.
QString SuggestedSaveName(const QString& title);

} // namespace lumora
