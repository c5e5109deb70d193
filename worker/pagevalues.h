#pragma once

#include <QByteArray>
#include <QString>

namespace lumora {

struct DocumentSnapshot;

// The contents of the page's meta elements named "description" and "keywords" (the name
// lower-cased, compared exactly): the last of each name wins; trimmed.
struct MetaValues {
    QString description;
    QString keywords;
};
MetaValues ReadMetaValues(const DocumentSnapshot& document);

// Where a site keeps its icon: the page address's known scheme, "//", the document's domain, the
// page's port when the address names one, and "/favicon.ico". The page's path does not enter it.
QString SiteIconAddress(const QString& pageAddress, const QString& domain);

} // namespace lumora
