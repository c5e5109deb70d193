// Reads every field of every record type from arbitrary bytes, builds both kinds of row and writes
// fields into such a record: nothing may read past the end or break the record layout.
#include "common/fixedtext.h"
#include "workbench/store/records.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

using namespace lumora;

bool IsWholeUtf8(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void ReadEverything(const QByteArray& record) {
    for (int n = -1; n <= 20; ++n) {
        Check(ReadProjectField(record, static_cast<ProjectField>(n)).size() <= 256);
        Check(ReadUrlField(record, static_cast<UrlField>(n)).size() <= record.size());
        Check(ReadUrlRowField(record, static_cast<UrlRowField>(n)).size() <= 512);
        Check(ReadHeaderPart(record, static_cast<HeaderPart>(n)).size() <= 40);
        ReadUrlFlag(record, static_cast<UrlFlag>(n));
    }
}

void BuildRows(const QByteArray& record, qsizetype position) {
    const QByteArray projectRow = BuildProjectRow(record, position);
    Check(projectRow.size() >= kProjectRowLength);
    const QByteArray urlRow = BuildUrlRow(record, position);
    Check(urlRow.size() >= kUrlRowLength);
    // The row's address is filled out to its width; a longer one runs on in the row, and reading
    // it back cuts it to the width on a character boundary.
    const qsizetype addressSize = TrimValue(ReadUrlField(record, UrlField::Url)).size();
    const qsizetype rowAddressSize = ReadUrlRowField(urlRow, UrlRowField::Url).size();
    Check(rowAddressSize <= kUrlRowUrlWidth);
    Check(addressSize > kUrlRowUrlWidth || rowAddressSize == kUrlRowUrlWidth);
    ReadEverything(urlRow);
}

void WriteFields(const QByteArray& record, int fieldNumber, qsizetype position, const QByteArray& value) {
    ProjectCatalogue projects{record};
    WriteProjectField(projects, position, value, static_cast<ProjectField>(fieldNumber));
    UrlList urls{record};
    WriteUrlField(urls, position, value, static_cast<UrlField>(fieldNumber));
    if (position != 0)
        return;

    const bool wroteLineBreak =
        projects[0].count('\r') + projects[0].count('\n') > record.count('\r') + record.count('\n');
    Check(!wroteLineBreak);
    if (fieldNumber == static_cast<int>(ProjectField::Description))
        Check(projects[0].size() == kProjectRecordLength);
    if (fieldNumber == static_cast<int>(ProjectField::Title)) {
        const QByteArray title = ReadProjectField(projects[0], ProjectField::Title);
        Check(title.size() == 128);
        Check(!IsWholeUtf8(value) || IsWholeUtf8(title));
    }
    if (fieldNumber == static_cast<int>(UrlField::Url)) {
        Check(urls[0].size() >= kUrlFixedLength);
        Check(ReadUrlField(urls[0], UrlField::Url) == TrimValue(OneLine(value)));
        BuildRows(urls[0], 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray record(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ReadEverything(record);
    BuildRows(record, static_cast<qsizetype>(size));
    if (size >= 2) {
        const int fieldNumber = static_cast<int>(data[0] % 20) - 1;         // -1 to 18
        const qsizetype position = static_cast<qsizetype>(data[1] % 3) - 1; // -1, 0 or 1
        WriteFields(record, fieldNumber, position, record.mid(2));
    }
    return 0;
}
