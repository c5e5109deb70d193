#include "common/loadcommand.h"
#include "tests/support/printbytes.h"
#include "tests/support/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <gtest/gtest.h>

namespace lumora {
namespace {

const QByteArray kSep("\x01\x07");

LoadCommand SampleCommand() {
    LoadCommand c;
    c.url = "https://example.org/a?b=c";
    c.projectFolder = "/data/Projects/k1";
    c.urlKey = "0123456789abcdefghi";
    c.screenshotFormat = "PNG";
    c.screenshotWidth = "1280";
    c.screenshotHeight = "1024";
    c.thumbnailFormat = "JPG";
    return c;
}

TEST(LoadCommand, EmptyProxyFieldsKeepAllNineSeparators) {
    const QByteArray text = EncodeLoadCommand(SampleCommand());
    EXPECT_EQ(text, "https://example.org/a?b=c" + kSep + kSep + kSep + "/data/Projects/k1" + kSep +
                        "0123456789abcdefghi" + kSep + "PNG" + kSep + "1280" + kSep + "1024" + kSep + "JPG" +
                        kSep);
    EXPECT_EQ(text.count(kSep), 9);

    LoadCommand decoded;
    DecodeLoadCommand(text, decoded);
    EXPECT_EQ(decoded, SampleCommand());
}

TEST(LoadCommand, EveryFieldTravelsInItsPlace) {
    LoadCommand sent;
    for (size_t i = 0; i < kLoadCommandFields.size(); ++i)
        sent.*kLoadCommandFields[i] = "field" + QByteArray::number(static_cast<int>(i) + 1) + "\xc3\xa4";
    LoadCommand received;
    DecodeLoadCommand(EncodeLoadCommand(sent), received);
    EXPECT_EQ(received, sent);
}

TEST(LoadCommand, AFieldHoldingTheSeparatorIsNotEncoded) {
    LoadCommand c = SampleCommand();
    c.proxyPassword = "pa\x01\x07ss";
    EXPECT_TRUE(EncodeLoadCommand(c).isEmpty());
    // Either byte alone is harmless.
    c.proxyPassword = "pa\x01ss\x07";
    LoadCommand decoded;
    DecodeLoadCommand(EncodeLoadCommand(c), decoded);
    EXPECT_EQ(decoded, c);
}

TEST(LoadCommand, AFreshCommandHoldsTheWorkersStartValues) {
    const LoadCommand fresh;
    EXPECT_EQ(EncodeLoadCommand(fresh),
              kSep + kSep + kSep + kSep + kSep + kSep + "1024" + kSep + "768" + kSep + "0" + kSep);
}

TEST(LoadCommand, MissingSeparatorsLeaveTheLaterFieldsAsTheyWere) {
    const LoadCommand before = SampleCommand();
    struct Case {
        QByteArray text;
        QList<QByteArray> fieldsRead; // the first fields, in order; the others keep their values
    };
    const Case cases[] = {
        {"", {}},
        {"no separator at all", {}},
        {"u" + kSep, {"u"}},
        {"u" + kSep + "user" + kSep + "pw", {"u", "user"}},
        {kSep + kSep + "pw" + kSep, {"", "", "pw"}},
        {"u" + kSep + kSep + kSep + "/f" + kSep + "k" + kSep + "0" + kSep + "1" + kSep + "2",
         {"u", "", "", "/f", "k", "0", "1"}},
    };
    for (const Case& c : cases) {
        LoadCommand command = before;
        DecodeLoadCommand(c.text, command);
        for (qsizetype i = 0; i < 9; ++i) {
            const auto field = kLoadCommandFields[static_cast<size_t>(i)];
            const QByteArray expected = i < c.fieldsRead.size() ? c.fieldsRead[i] : before.*field;
            EXPECT_EQ(command.*field, expected) << "text " << c.text.toStdString() << ", field " << i + 1;
        }
    }
}

TEST(LoadCommand, TextAfterTheNinthSeparatorIsIgnored) {
    LoadCommand command;
    const QByteArray text = EncodeLoadCommand(SampleCommand()) + "extra" + kSep + "more" + kSep;
    DecodeLoadCommand(text, command);
    EXPECT_EQ(command, SampleCommand());
}

class SafeLoadCommand : public ::testing::Test {
protected:
    void SetUp() override {
        projects = data.file(QStringLiteral("Projects"));
        project = projects + QStringLiteral("/k1");
        outside = data.file(QStringLiteral("Elsewhere"));
        ASSERT_TRUE(QDir().mkpath(project));
        ASSERT_TRUE(QDir().mkpath(outside));
        ASSERT_TRUE(QDir().mkpath(projects + QStringLiteral("-evil/k1")));
        data.write(QStringLiteral("Projects/file.txt"), "not a folder");
        ASSERT_TRUE(QFile::link(outside, projects + QStringLiteral("/escape")));
        ASSERT_TRUE(QFile::link(project, projects + QStringLiteral("/alias")));
    }

    test::TempFolder data;
    QString projects;
    QString project;
    QString outside;
};

TEST_F(SafeLoadCommand, ProjectFolderMustLieInsideProjects) {
    struct Case {
        QString folder;
        bool inside;
    };
    const Case cases[] = {
        {project, true},
        {project + QStringLiteral("/"), true},
        {projects + QStringLiteral("/alias"), true},
        {projects + QStringLiteral("/k1/../k1"), true},
        {projects, false},
        {projects + QStringLiteral("/k1/.."), false},
        {projects + QStringLiteral("/k1/../../Elsewhere"), false},
        {projects + QStringLiteral("/escape"), false},
        {projects + QStringLiteral("/file.txt"), false},
        {projects + QStringLiteral("/missing"), false},
        {projects + QStringLiteral("-evil/k1"), false},
        {QStringLiteral("Projects/k1"), false},
        {QString(), false},
        {QStringLiteral("/"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFolderInsideProjects(c.folder, projects), c.inside) << c.folder.toStdString();
    EXPECT_FALSE(IsFolderInsideProjects(project, data.file(QStringLiteral("NoProjects"))));
}

TEST_F(SafeLoadCommand, KeyAndFolderAreBothChecked) {
    LoadCommand command = SampleCommand();
    command.projectFolder = QFile::encodeName(project);
    EXPECT_TRUE(IsSafeLoadCommand(command, projects));

    for (const char* key : {"", "0123456789abcdefgh", "0123456789abcdefghij", "0123456789ABCDEFGHI",
                            "../3456789abcdefghi", "0123456789abcdefg/i", "0123456789abcdefgh\n"}) {
        command.urlKey = key;
        EXPECT_FALSE(IsSafeLoadCommand(command, projects)) << key;
    }
    command.urlKey = SampleCommand().urlKey;
    command.projectFolder = QFile::encodeName(projects + QStringLiteral("/escape"));
    EXPECT_FALSE(IsSafeLoadCommand(command, projects));
    command.projectFolder = QFile::encodeName(project) + QByteArray(1, '\0') + "/x";
    EXPECT_FALSE(IsSafeLoadCommand(command, projects));
}

} // namespace
} // namespace lumora
