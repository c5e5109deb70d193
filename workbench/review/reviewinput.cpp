#include "workbench/review/reviewinput.h"

#include "common/fixedtext.h"
#include "common/recordkey.h"
#include "workbench/store/records.h"

#include <QFileInfo>
#include <QStringBuilder>

namespace lumora {

namespace {

QString TrimmedField(const QByteArray& record, UrlField field) {
    return QString::fromUtf8(TrimValue(UrlFieldView(record, field)));
}

} // namespace

ReviewRow ReviewRowOfRecord(const QByteArray& urlRecord) {
    return {TrimmedField(urlRecord, UrlField::Key), TrimmedField(urlRecord, UrlField::PageTitle),
            TrimmedField(urlRecord, UrlField::Url)};
}

ReviewFiles ReviewFilesOf(const QString& projectFolder, const QString& key) {
    ReviewFiles files;
    files.icon = QStringLiteral("./Icon/") % key % QStringLiteral(".ico");
    files.screenshot = QStringLiteral("./Screenshot/") % key % QStringLiteral(".png");
    files.thumbnail = QStringLiteral("./Screenshot/") % key % QStringLiteral(".jpg");
    if (!IsRecordKey(key.toLatin1()))
        return files;
    const auto below = [&](const QString& relative) -> QString {
        return projectFolder % QStringView(relative).sliced(1);
    };
    files.outline = projectFolder % QStringLiteral("/Data/") % key % QStringLiteral(".dt");
    files.iconExists = QFileInfo(below(files.icon)).isFile();
    files.thumbnailExists = QFileInfo(below(files.thumbnail)).isFile();
    return files;
}

} // namespace lumora
