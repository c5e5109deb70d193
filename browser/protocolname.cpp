/*
 * Looks up the readable name of an address scheme in a fixed table, after bringing the input to
 * the table's form.
 */
#include "browser/protocolname.h"

#include <array>

namespace lumora {

namespace {

struct SchemeName {
    const char* scheme;
    const char* name;
};

// Schemes must be lower case and without a colon, since the comparison is exact.
constexpr std::array kSchemeNames = {
    SchemeName{"http", "HyperText Transfer Protocol"},
    SchemeName{"https", "HyperText Transfer Protocol with Privacy"},
    SchemeName{"file", "File Protocol"},
    SchemeName{"ftp", "File Transfer Protocol"},
    SchemeName{"about", "About Protocol"},
    SchemeName{"data", "Data Protocol"},
    SchemeName{"mailto", "Mail Protocol"},
};

} // namespace

QString ProtocolName(const QString& scheme) {
    // " HTTPS: " becomes "https"; trimming comes first so that the colon is last.
    QString key = scheme.trimmed().toLower();
    if (key.endsWith(u':'))
        key.chop(1);
    for (const SchemeName& entry : kSchemeNames) {
        if (key == QLatin1StringView(entry.scheme))
            return QString::fromLatin1(entry.name);
    }
    return QStringLiteral("Unknown Protocol");
}

} // namespace lumora
