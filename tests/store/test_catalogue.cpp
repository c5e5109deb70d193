/*
 * Checks how a new project gets its number, its folders and its record in the catalogue.
 * NextProjectNumber is tested on small catalogues built in memory, and CreateProject on a real
 * temporary folder. CreateProject returns the new record's key, or an empty one after a failure,
 * which also shows a message and leaves the catalogue as it was. The tests therefore look at the
 * returned key, the catalogue, the messages and the disk together.
 */
#include "common/fixedtext.h"
#include "common/recordkey.h"
#include "common/usermessages.h"
#include "tests/support/printbytes.h"
#include "tests/support/tempfolder.h"
#include "workbench/store/catalogue.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::TempFolder;

// A catalogue record whose Folder field holds the given text.
QByteArray ProjectWithFolder(const QByteArray& folder) {
    // Fields are written into a list at an index, so the record is built as the sole entry of a
    // temporary catalogue. The fields not written stay blank.
    ProjectCatalogue one{QByteArray(kProjectRecordLength, ' ')};
    WriteProjectField(one, 0, folder, ProjectField::Folder);
    return one[0];
}

ProjectCatalogue CatalogueOf(std::initializer_list<const char*> folders) {
    ProjectCatalogue catalogue;
    for (const char* folder : folders)
        catalogue.append(ProjectWithFolder(folder));
    return catalogue;
}

TEST(NextProjectNumber, IsOneAboveTheLargestFolderNumber) {
    // Only an empty catalogue gives 0. A folder that is not a plain number counts as 0, so
    // "abcdefgh" alone gives 1, and "0000002x" beside "00000001" gives 1 + 1 = 2, not 3. A record
    // too short to hold a folder field counts in the same way.
    const std::pair<ProjectCatalogue, qint64> cases[] = {
        {{}, 0},
        {CatalogueOf({"00000000", "00000001", "00000005"}), 6},
        {CatalogueOf({"00000005", "00000001"}), 6},
        {CatalogueOf({"abcdefgh"}), 1},
        {CatalogueOf({"abcdefgh", "00000003"}), 4},
        {CatalogueOf({"0000002x", "00000001"}), 2},
        {CatalogueOf({"", "-0000009"}), 1},
        {{QByteArray("short")}, 1},
    };
    for (const auto& [catalogue, next] : cases)
        EXPECT_EQ(NextProjectNumber(catalogue), next) << "catalogue of " << catalogue.size();
}

class CreateProjectTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Built from the member above it, so the temporary folder must stay declared first.
    QString projects = folder.path() + QStringLiteral("/Projects");
    RecordedMessages messages;

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(projects)); }
    // True when all three subfolders of a project exist; a plain file of the same name does not
    // count.
    bool HasProjectFolders(const QString& name) const {
        const QString base = projects + u'/' + name;
        return QFileInfo(base + QStringLiteral("/Icon")).isDir() &&
               QFileInfo(base + QStringLiteral("/Screenshot")).isDir() &&
               QFileInfo(base + QStringLiteral("/Data")).isDir();
    }
};

TEST_F(CreateProjectTest, AppendsAFullRecordAndMakesTheFolders) {
    ProjectCatalogue catalogue;
    // The blanks around the title must not reach the record: the Title field below starts with "My
    // project" and is filled up to 128 bytes.
    const QByteArray key = CreateProject(catalogue, projects, "  My project  ", "About it", messages);
    ASSERT_TRUE(IsRecordKey(key)) << key.toStdString();
    ASSERT_EQ(catalogue.size(), 1);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(HasProjectFolders(QStringLiteral("00000000")));

    const QByteArray& record = catalogue[0];
    EXPECT_EQ(record.size(), kProjectRecordLength);
    EXPECT_EQ(ReadProjectField(record, ProjectField::Reserved1), QByteArray("00000000"));
    EXPECT_EQ(ReadProjectField(record, ProjectField::Key), key);
    EXPECT_EQ(ReadProjectField(record, ProjectField::Folder), QByteArray("00000000"));
    // The stamp takes 2+1+2+1+4 characters for the date, a blank and 8 for the time, 19 in all.
    // That is also the width of the Updated field, which stays blank in a new record.
    const QRegularExpression stamp(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    EXPECT_TRUE(stamp.match(QString::fromLatin1(ReadProjectField(record, ProjectField::Created))).hasMatch());
    EXPECT_EQ(ReadProjectField(record, ProjectField::Updated), QByteArray(19, ' '));
    EXPECT_EQ(ReadProjectField(record, ProjectField::Reserved6), QByteArray(100, ' '));
    EXPECT_EQ(ReadProjectField(record, ProjectField::Reserved7), QByteArray(100, ' '));
    EXPECT_EQ(ReadProjectField(record, ProjectField::Title), PadRight("My project", 128));
    EXPECT_EQ(ReadProjectField(record, ProjectField::Description), PadRight("About it", 256));
}

TEST_F(CreateProjectTest, SkipsFolderNamesThatAlreadyExist) {
    ProjectCatalogue catalogue = CatalogueOf({"00000000", "00000001", "00000005"});
    // This folder is on the disk but not in the catalogue. The catalogue gives 5 + 1 = 6, the name
    // is taken, and so the project moves on to 7.
    ASSERT_TRUE(QDir().mkpath(projects + QStringLiteral("/00000006")));
    ASSERT_FALSE(CreateProject(catalogue, projects, "t", "d", messages).isEmpty());
    ASSERT_EQ(catalogue.size(), 4);
    EXPECT_EQ(ReadProjectField(catalogue.last(), ProjectField::Folder), QByteArray("00000007"));
    EXPECT_TRUE(HasProjectFolders(QStringLiteral("00000007")));
}

TEST_F(CreateProjectTest, LongUtf8TitleAndLineBreaksKeepTheRecordOneWholeLine) {
    const QByteArray title = QString(60, QChar(0x65E5)).toUtf8(); // 180 bytes
    ProjectCatalogue catalogue;
    ASSERT_FALSE(CreateProject(catalogue, projects, title, "line one\r\nline two", messages).isEmpty());
    const QByteArray& record = catalogue[0];
    EXPECT_EQ(record.size(), kProjectRecordLength);
    // The field has 128 bytes and each character takes three: 42 of them make 126, while a 43rd
    // would end at 129. It is left out whole and two blanks fill the rest.
    EXPECT_EQ(ReadProjectField(record, ProjectField::Title), PadRight(title.left(126), 128));
    // The carriage return and the line feed each become one blank, hence two blanks between the
    // words. A line break kept in the record would split it in two.
    EXPECT_EQ(ReadProjectField(record, ProjectField::Description), PadRight("line one  line two", 256));
    EXPECT_FALSE(record.contains('\r') || record.contains('\n'));
}

TEST_F(CreateProjectTest, FolderThatCannotBeMadeShowsTheErrorAndAddsNothing) {
    // A plain file stands where the projects folder should be, so no folder can be made below it,
    // whatever rights the user running the test has.
    const QString notAFolder = folder.write(QStringLiteral("plain"), "x");
    ProjectCatalogue catalogue = CatalogueOf({"00000002"});
    // The whole catalogue is compared afterwards, so a change to an existing record would be
    // noticed as well as an added one.
    const ProjectCatalogue before = catalogue;
    EXPECT_TRUE(CreateProject(catalogue, notAFolder, "t", "d", messages).isEmpty());
    EXPECT_EQ(catalogue, before);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Error!    "));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Error..."));
}

TEST_F(CreateProjectTest, NumberBeyondEightDigitsFailsButKeepsTheFolders) {
    // 100000000 makes a nine-character folder name and thus a record one byte too long.
    ProjectCatalogue catalogue = CatalogueOf({"99999999"});
    const ProjectCatalogue before = catalogue;
    EXPECT_TRUE(CreateProject(catalogue, projects, "t", "d", messages).isEmpty());
    EXPECT_EQ(catalogue, before);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Error!    "));
    // The folders are made before the record turns out too long, and the failure does not remove
    // them again.
    EXPECT_TRUE(HasProjectFolders(QStringLiteral("100000000")));
}

} // namespace
} // namespace lumora
