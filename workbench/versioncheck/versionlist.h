#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QUrl>
#include <array>
#include <optional>

// The version list the maker publishes: one zlib stream whose text is a signature line followed
// by one line per product in fixed columns (1-based): 1-8 product number, 9-14 version, 15-18
// build, then three further values in 19-28, 29-34 and 35-40 that the check does not use.
namespace lumora {

// Line 1 of every version list; the workbench and the publishing tool share it.
inline constexpr char kVersionListSignature[] = "plKD6UG60SAxtsR6kxm8vPnAMAZ0UpbHRv6fnF17";
// This program's entry.
inline constexpr char kProductNumber[] = "00004002";
// A version list is a few lines; a download or its text beyond these is not one.
inline constexpr qint64 kVersionListByteLimit = 1 << 20;
inline constexpr qint64 kVersionListTextLimit = 4 << 20;

struct ReleaseEntry {
    QByteArray product;
    QByteArray version;
    QByteArray build;
    std::array<QByteArray, 3> further;
};

// Where a release site keeps the updates page and the version list.
struct ReleaseAddresses {
    QUrl updatesPage; // <site>/products/updates/index.html
    QUrl versionList; // <site>/files/verdatae.dat
};

// The addresses under a site such as "https://example.org" (a trailing "/" is allowed); nothing
// when the site is not an http or https address with a host.
std::optional<ReleaseAddresses> ReleaseAddressesOf(const QString& site);

// The entry's line: each value in its column, filled with spaces. False, and no line, when a
// value is longer than its column or holds anything but printable ASCII.
bool VersionListLine(const ReleaseEntry& entry, QByteArray& line);

// The file bytes of a list of entries under the signature line; false as for VersionListLine.
bool EncodeVersionList(const QList<ReleaseEntry>& entries, QByteArray& packed);

// What a downloaded list says about one product.
struct VersionListReading {
    // The bytes inflated and line 1 is the signature.
    bool valid = false;
    // The first entry of the product; empty values when the list has none.
    QByteArray version;
    QByteArray build;
};

// Reads file bytes. Bytes that are not one zlib stream, or inflate to more than
// kVersionListTextLimit, give an invalid reading, as does a list without its signature line.
// Lines too short for a column leave it empty.
VersionListReading ReadVersionList(const QByteArray& packed, QByteArrayView product);

} // namespace lumora
