/*
 * Checks SecretStore, which turns a password into text starting with enc: and back, using a
 * 32-byte key kept in a file. The first protect of a non-empty password makes the key file; later
 * calls and other objects on the same path use it, so several tests call protect before anything
 * else. A key that cannot be used or a text that was altered gives an empty result, and an
 * optional argument receives the reason for a refused key file.
 */
#include "tests/support/tempfolder.h"
#include "workbench/store/secretstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::ReadAll;
using test::TempFolder;

class SecretStoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    // The members are built in this order: the path needs the folder, and the store needs the
    // path.
    QString keyPath = folder.file(u"config/varnel-lumora/secret.key"_s);
    SecretStore store{keyPath};
};

TEST_F(SecretStoreTest, ProtectsAndRevealsAPassword) {
    for (const QString& password : {u"hunter2"_s, u"p\u00e4ss w\u00f6rd \u043a\u043b\u044e\u0447 =;[]"_s}) {
        const QString stored = store.protect(password);
        EXPECT_TRUE(stored.startsWith(u"enc:"_s)) << stored.toStdString();
        EXPECT_FALSE(stored.contains(password));
        EXPECT_EQ(store.reveal(stored), password);
        // A fresh nonce each time: equal passwords do not give equal texts.
        EXPECT_NE(store.protect(password), stored);
        // The key lives in its file, not in the object.
        EXPECT_EQ(SecretStore(keyPath).reveal(stored), password);
    }
}

TEST_F(SecretStoreTest, CreatesTheKeyForTheUserOnly) {
    ASSERT_FALSE(QFile::exists(keyPath));
    ASSERT_FALSE(store.protect(u"x"_s).isEmpty());
    EXPECT_EQ(ReadAll(keyPath).size(), 32);
    // Qt also reports the rights of the current user as separate User bits. Masking them out
    // leaves owner, group and other, so an extra right for group or others breaks the comparison.
    const auto ownerOnly = [](QFileDevice::Permissions permissions) {
        return permissions & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    };
    EXPECT_EQ(ownerOnly(QFileInfo(keyPath).permissions()), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(ownerOnly(QFileInfo(QFileInfo(keyPath).absolutePath()).permissions()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The key made first stays the key.
    const QByteArray key = ReadAll(keyPath);
    store.protect(u"y"_s);
    EXPECT_EQ(ReadAll(keyPath), key);
}

TEST_F(SecretStoreTest, AnEmptyPasswordStaysEmptyAndNeedsNoKey) {
    EXPECT_EQ(store.protect(QString()), QString());
    EXPECT_EQ(store.reveal(QString()), QString());
    EXPECT_FALSE(QFile::exists(keyPath));
}

TEST_F(SecretStoreTest, APlainValueIsThePassword) {
    EXPECT_EQ(store.reveal(u"hunter2"_s), u"hunter2"_s);
    // The prefix is matched with its case, so this counts as a plain password.
    EXPECT_EQ(store.reveal(u"ENC:abc"_s), u"ENC:abc"_s);
}

TEST_F(SecretStoreTest, AValueThatCannotBeOpenedRevealsNothing) {
    const QString stored = store.protect(u"hunter2"_s);
    // Skips the four characters of enc:, decodes the Base64 and flips one bit near the end. One
    // changed bit must void the whole text, not yield a slightly wrong password.
    QByteArray sealed = QByteArray::fromBase64(stored.sliced(4).toLatin1());
    sealed[sealed.size() - 2] = static_cast<char>(sealed[sealed.size() - 2] ^ 1);
    const QString tampered = u"enc:"_s + QString::fromLatin1(sealed.toBase64());
    const TempFolder otherFolder;
    const SecretStore otherKey(otherFolder.file(u"secret.key"_s));
    // Makes a valid but different key; without it the check with otherKey would just repeat the
    // missing-key case.
    otherKey.protect(u"makes the other key"_s);

    EXPECT_EQ(store.reveal(tampered), QString());
    EXPECT_EQ(otherKey.reveal(stored), QString());
    EXPECT_EQ(SecretStore(otherFolder.file(u"no.key"_s)).reveal(stored), QString());
    for (const QString& damaged :
         QStringList{u"enc:"_s, u"enc:%%%%"_s, u"enc:AAAA"_s, stored.left(30), stored + u"!"_s})
        EXPECT_EQ(store.reveal(damaged), QString()) << damaged.toStdString();
}

TEST_F(SecretStoreTest, NoKeyNoProtectedText) {
    // A folder cannot be made below a regular file, so no key can be stored there.
    const QString blocker = folder.write(u"blocker"_s, "a file where the key folder should be");
    EXPECT_EQ(SecretStore(blocker + u"/secret.key"_s).protect(u"hunter2"_s), QString());
    // A key file of the wrong size is not a key, and is left alone.
    const QString shortKey = folder.write(u"short.key"_s, "too short");
    EXPECT_EQ(SecretStore(shortKey).protect(u"hunter2"_s), QString());
    EXPECT_EQ(ReadAll(shortKey), "too short");
}

// The key is made first, then its mode is changed for each row, and both reveal and protect must
// check it. The digits shown are the octal mode: read and write for the owner give 6, read for the
// group gives 4, hence 640. Execute for the owner is accepted, while one bit for group or others
// is refused.
TEST_F(SecretStoreTest, AKeyFileOthersMayUseIsRefusedWithTheReason) {
    const QString stored = store.protect(u"hunter2"_s);
    ASSERT_FALSE(stored.isEmpty());
    const QFileDevice::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    const struct {
        QFileDevice::Permissions permissions;
        const char* shown; // empty when the key is used
    } cases[] = {
        {owner, ""},
        {owner | QFile::ExeOwner, ""},
        {owner | QFile::ReadGroup, "640"},
        {owner | QFile::WriteGroup, "620"},
        {owner | QFile::ReadOther, "604"},
        {owner | QFile::ReadGroup | QFile::ReadOther, "644"},
        {owner | QFile::ExeOther, "601"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QFile::setPermissions(keyPath, c.permissions));
        QString revealError;
        QString protectError;
        const QString revealed = store.reveal(stored, &revealError);
        const QString protectedAgain = store.protect(u"x"_s, &protectError);
        if (*c.shown == '\0') {
            EXPECT_EQ(revealed, u"hunter2"_s) << c.permissions.toInt();
            EXPECT_FALSE(protectedAgain.isEmpty());
            EXPECT_TRUE(revealError.isEmpty());
            continue;
        }
        const QString reason = u"The key file "_s + keyPath + u" may be used by other users (permissions "_s +
                               QString::fromLatin1(c.shown) +
                               u"), so it is not used. Let only its owner read and write it (chmod 600)."_s;
        EXPECT_EQ(revealed, QString()) << c.shown;
        EXPECT_EQ(revealError, reason);
        EXPECT_EQ(protectedAgain, QString()) << c.shown;
        EXPECT_EQ(protectError, reason);
    }
}

TEST(SecretStoreDefaultPath, FollowsXdgConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // qgetenv gives an empty array for an unset and for an empty variable alike, so this flag is
    // needed to put the old state back. If it was unset, the qunsetenv below has already restored
    // it.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(SecretStore::DefaultKeyFilePath(), u"/somewhere/config/varnel-lumora/secret.key"_s);
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SecretStore::DefaultKeyFilePath(), QDir::homePath() + u"/.config/varnel-lumora/secret.key"_s);
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
} // namespace lumora
