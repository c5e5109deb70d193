/*
 * Builds URL and project records from plain fixture values and lays a project out on disk in a
 * data folder. Both record makers start from a single blank record and fill it through the store's
 * field writers. WriteProject() can be called repeatedly on one data folder, and each call adds
 * its project to the shared catalogue.
 */
#include "tests/support/recordfixtures.h"

#include "common/secondscounter.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace lumora::test {

// Zeros pad the base-36 digits to 12, so each key has 19 characters: 36 is "10" in base 36 and
// gives "fixture000000000010".
QByteArray FixtureKey(int n) {
    const QByteArray digits = QByteArray::number(n, 36);
    return QByteArray("fixture") + QByteArray(12 - digits.size(), '0') + digits;
}

QByteArray MakeUrlRecord(const UrlFixture& f) {
    // The list has to hold one record's length before the writers run, since they fill record 0 in
    // place.
    UrlList list{QByteArray(kUrlFixedLength, ' ')};
    WriteUrlField(list, 0, QByteArray("0000") + f.outcome + "000", UrlField::Flags);
    WriteUrlField(list, 0, f.key, UrlField::Key);
    WriteUrlField(list, 0, "00000000", UrlField::ProjectFolder);
    WriteUrlField(list, 0, f.created, UrlField::Created);
    WriteUrlField(list, 0, f.updated, UrlField::Updated);
    WriteUrlField(list, 0, QByteArray(100, '0'), UrlField::Reserved7);
    WriteUrlField(list, 0, f.httpStatus, UrlField::HttpStatus);
    WriteUrlField(list, 0, f.title, UrlField::PageTitle);
    WriteUrlField(list, 0, BuildHeaderInfo("0", "", "", ""), UrlField::HeaderInfo);
    WriteUrlField(list, 0, f.url, UrlField::Url);
    return list[0];
}

QByteArray MakeProjectRecord(const ProjectFixture& f) {
    ProjectCatalogue list{QByteArray(kProjectRecordLength, ' ')};
    WriteProjectField(list, 0, "00000000", ProjectField::Reserved1);
    WriteProjectField(list, 0, f.key, ProjectField::Key);
    WriteProjectField(list, 0, f.folder, ProjectField::Folder);
    WriteProjectField(list, 0, f.created, ProjectField::Created);
    WriteProjectField(list, 0, f.updated, ProjectField::Updated);
    WriteProjectField(list, 0, f.title, ProjectField::Title);
    WriteProjectField(list, 0, f.description, ProjectField::Description);
    return list[0];
}

// Returns void because ASSERT_TRUE leaves the function on failure; the caller carries on unless it
// checks for a fatal failure itself.
void WriteProject(const QString& dataFolder, const ProjectFixture& project, const RecordList& urls) {
    SecondsCounter clock;
    SaveGate gate(clock);
    const QString projects = dataFolder + QStringLiteral("/Projects");
    const QString folder = projects + QLatin1Char('/') + QString::fromLatin1(project.folder);
    // mkpath() also creates the missing parents, including the project folder that urls.dat is
    // saved into.
    for (const char* sub : {"Icon", "Screenshot", "Data"})
        ASSERT_TRUE(QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub)));
    ASSERT_TRUE(SaveList(folder + QStringLiteral("/urls.dat"), urls, gate));
    ProjectCatalogue catalogue;
    const QString file = projects + QStringLiteral("/projects.dat");
    // Projects written earlier are read in first so that the saved list still holds them; the
    // first call starts from an empty catalogue.
    if (QFile::exists(file)) {
        ASSERT_TRUE(LoadList(file, catalogue));
    }
    catalogue.append(MakeProjectRecord(project));
    ASSERT_TRUE(SaveList(file, catalogue, gate));
}

} // namespace lumora::test
