// lumora-versionlist: writes the version list a release site publishes, which the workbench's
// "Check for Updates" reads.
//
//   lumora-versionlist OUTPUT PRODUCT,VERSION,BUILD[,VALUE,VALUE,VALUE]...
//
// Each entry is one product's line: product number (8 characters), version (6), build (4) and up
// to three further values (10, 6 and 6) that the check does not read. The workbench's own product
// number is 00004002. Values are printable ASCII; spaces around them are dropped.
#include "workbench/versioncheck/versionlist.h"

#include <QSaveFile>
#include <QStringList>
#include <cstdio>

namespace {

using namespace lumora;

constexpr int kUsage = 2;

int Usage() {
    std::fprintf(stderr,
                 "usage: lumora-versionlist OUTPUT PRODUCT,VERSION,BUILD[,VALUE,VALUE,VALUE]...\n"
                 "       (this program's product number is %s)\n",
                 kProductNumber);
    return kUsage;
}

std::optional<ReleaseEntry> EntryOf(const QByteArray& argument) {
    const QList<QByteArray> values = argument.split(',');
    if (values.size() < 3 || values.size() > 6)
        return std::nullopt;
    ReleaseEntry entry{values[0], values[1], values[2], {}};
    for (qsizetype i = 3; i < values.size(); ++i)
        entry.further[static_cast<std::size_t>(i - 3)] = values[i];
    return entry;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    QList<ReleaseEntry> entries;
    for (int i = 2; i < argc; ++i) {
        const std::optional<ReleaseEntry> entry = EntryOf(QByteArray(argv[i]));
        QByteArray line;
        if (!entry || !VersionListLine(*entry, line)) {
            std::fprintf(stderr,
                         "lumora-versionlist: \"%s\" is not an entry: it needs 3 to 6 values of printable "
                         "ASCII that fit their columns (8, 6, 4, 10, 6, 6 characters)\n",
                         argv[i]);
            return kUsage;
        }
        entries.append(*entry);
    }
    QByteArray packed;
    if (!EncodeVersionList(entries, packed)) {
        std::fprintf(stderr, "lumora-versionlist: the list could not be compressed\n");
        return 1;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(packed) != packed.size() || !file.commit()) {
        std::fprintf(stderr, "lumora-versionlist: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
