#pragma once

#include "tests/support/printbytes.h"
#include "workbench/store/recordlist.h"

#include <QByteArray>
#include <QString>

namespace lumora::test {

struct UrlFixture {
    QByteArray key;
    QByteArray url;
    QByteArray title;
    QByteArray httpStatus;
    QByteArray created = "01/02/2020 10:00:00";
    QByteArray updated;
    char outcome = ' ';
};

// A complete UrlRecord with the given values and everything else as a new record has it.
QByteArray MakeUrlRecord(const UrlFixture& fixture);

struct ProjectFixture {
    QByteArray key;
    QByteArray folder;
    QByteArray title;
    QByteArray description;
    QByteArray created = "01/02/2020 10:00:00";
    QByteArray updated;
};

QByteArray MakeProjectRecord(const ProjectFixture& fixture);

// A key for fixture number n: 19 characters of 0-9 and a-z.
QByteArray FixtureKey(int n);

// Writes a project folder with its urls.dat under dataFolder/Projects and appends the project to
// the catalogue file, as the workbench would have left them.
void WriteProject(const QString& dataFolder, const ProjectFixture& project, const RecordList& urls);

} // namespace lumora::test
