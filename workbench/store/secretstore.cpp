/*
 * Seals short texts into printable strings with libsodium's secretbox and opens them again, using
 * a random key kept in a file of the user's. protect() makes the key file when there is none;
 * reveal() only reads it, so a lost key file makes earlier strings unreadable. Both return an
 * empty string on failure and put the reason in `error`. An empty text also gives an empty result,
 * and `error` is not cleared on success, so a caller that tells the cases apart must pass it in
 * empty.
 */
#include "workbench/store/secretstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cstring>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {

namespace {

constexpr QStringView kProtectedMark = u"enc:";
constexpr qsizetype kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype kTagSize = crypto_secretbox_MACBYTES;

bool SodiumReady() {
    // The static runs sodium_init once, even with several threads; it returns 1 when the library
    // was already started, hence the test for >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

unsigned char* Bytes(QByteArray& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

const unsigned char* Bytes(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// data() detaches a shared QByteArray, so the caller must hold the only reference; otherwise just
// a fresh copy is wiped.
void Wipe(QByteArray& bytes) {
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
}

void Tell(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The key, wiped from memory when it goes out of scope.
class Key {
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { sodium_memzero(bytes_.data(), bytes_.size()); }

    unsigned char* data() { return bytes_.data(); }
    static constexpr qsizetype size() { return crypto_secretbox_KEYBYTES; }

    // Reads a key file of exactly the key's size that only this user may read and write.
    bool read(const QString& path, QString* error) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            Tell(error,
                 QStringLiteral("The key file %1 cannot be read: %2.").arg(Shown(path), file.errorString()));
            return false;
        }
        // The checks use the open handle rather than the path, so they apply to the very file that
        // is read below, even if the path is replaced meanwhile.
        struct stat info {};
        if (::fstat(file.handle(), &info) != 0 || !S_ISREG(info.st_mode)) {
            Tell(error, QStringLiteral("The key file %1 is not a file.").arg(Shown(path)));
            return false;
        }
        if (info.st_uid != ::geteuid()) {
            Tell(error,
                 QStringLiteral("The key file %1 belongs to another user and is not used.").arg(Shown(path)));
            return false;
        }
        // Any group or other permission bit refuses the file: 0640 & 077 leaves 040, while 0600
        // leaves 0.
        if ((info.st_mode & 077) != 0) {
            Tell(error,
                 QStringLiteral("The key file %1 may be used by other users (permissions %2), so it is "
                                "not used. Let only its owner read and write it (chmod 600).")
                     .arg(Shown(path), QString::number(info.st_mode & 0777, 8)));
            return false;
        }
        // One byte more than the key, so that a longer file shows: with a 32-byte key it reads 33
        // bytes and is refused, as a shorter one is.
        std::array<char, crypto_secretbox_KEYBYTES + 1> buffer{};
        const qint64 got = file.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (got == size())
            std::memcpy(bytes_.data(), buffer.data(), bytes_.size());
        sodium_memzero(buffer.data(), buffer.size());
        if (got != size())
            Tell(error, QStringLiteral("The key file %1 holds no key.").arg(Shown(path)));
        return got == size();
    }

    // Makes a new random key file, readable by the user only, in a folder only the user can
    // enter. Another process that made the file first wins: its key is read.
    bool create(const QString& path, QString* error) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir(folder).exists()) {
            QDir().mkpath(QFileInfo(folder).absolutePath());
            QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QFile file(path);
        // NewOnly fails when the file exists, so a key made since the caller looked is never
        // overwritten; it is read instead, with all the checks of read(). The permissions are
        // given at creation, so the file is at no time open to others.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
            if (QFileInfo::exists(path))
                return read(path, error);
            Tell(error,
                 QStringLiteral("The key file %1 cannot be made: %2.").arg(Shown(path), file.errorString()));
            return false;
        }
        randombytes_buf(bytes_.data(), bytes_.size());
        const bool written = file.write(reinterpret_cast<const char*>(bytes_.data()), size()) == size() &&
                             file.flush() && ::fsync(file.handle()) == 0;
        file.close();
        // A partly written file must go, or the next protect() would find it, fail to read a key
        // from it and never make a new one.
        if (!written) {
            file.remove();
            Tell(error, QStringLiteral("The key file %1 cannot be written.").arg(Shown(path)));
        }
        return written;
    }

private:
    std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes_{};
};

} // namespace

SecretStore::SecretStore(QString keyFilePath) : keyFilePath_(std::move(keyFilePath)) {
}

QString SecretStore::DefaultKeyFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one; otherwise the key's place would
    // depend on the working directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/varnel-lumora/secret.key"));
}

QString SecretStore::protect(const QString& plain, QString* error) const {
    if (plain.isEmpty())
        return {};
    if (!SodiumReady()) {
        Tell(error, QStringLiteral("The encryption library cannot be started."));
        return {};
    }
    Key key;
    // An existing key file that read() refuses is an error and is not replaced, since a new key
    // could not open strings sealed with the old one.
    if (!(QFileInfo::exists(keyFilePath_) ? key.read(keyFilePath_, error) : key.create(keyFilePath_, error)))
        return {};
    QByteArray message = plain.toUtf8();
    // The layout is nonce, tag, encrypted text: with a 24-byte nonce and a 16-byte tag, a 5-byte
    // text makes 45 bytes, or 60 Base64 characters after the mark. The nonce is drawn anew for
    // each call, as secretbox must never use one twice with the same key.
    QByteArray sealed(kNonceSize + kTagSize + message.size(), Qt::Uninitialized);
    unsigned char* nonce = Bytes(sealed);
    randombytes_buf(nonce, kNonceSize);
    crypto_secretbox_easy(nonce + kNonceSize, Bytes(message), static_cast<unsigned long long>(message.size()),
                          nonce, key.data());
    Wipe(message);
    return kProtectedMark + QString::fromLatin1(sealed.toBase64());
}

QString SecretStore::reveal(const QString& stored, QString* error) const {
    // Text without the mark counts as stored unprotected and comes back unchanged, with no key
    // needed.
    if (!stored.startsWith(kProtectedMark))
        return stored;
    if (!SodiumReady()) {
        Tell(error, QStringLiteral("The encryption library cannot be started."));
        return {};
    }
    const QString damaged = QStringLiteral("The stored password is damaged.");
    const auto decoded = QByteArray::fromBase64Encoding(stored.sliced(kProtectedMark.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& sealed = decoded.decoded;
    // The length is checked first because the sizes below are found by subtraction and would turn
    // negative; exactly nonce plus tag is allowed and stands for an empty text.
    if (!decoded || sealed.size() < kNonceSize + kTagSize) {
        Tell(error, damaged);
        return {};
    }
    Key key;
    if (!key.read(keyFilePath_, error))
        return {};
    const unsigned char* nonce = Bytes(sealed);
    QByteArray message(sealed.size() - kNonceSize - kTagSize, Qt::Uninitialized);
    // Counts the tag as well as the encrypted text, 45 - 24 = 21 in the example above; the call
    // checks the tag and fails for a wrong key or changed bytes.
    const auto sealedLength = static_cast<unsigned long long>(sealed.size() - kNonceSize);
    if (crypto_secretbox_open_easy(Bytes(message), nonce + kNonceSize, sealedLength, nonce, key.data()) !=
        0) {
        Tell(error, QStringLiteral("The stored password was protected with another key than the one in %1, "
                                   "or it is damaged.")
                        .arg(Shown(keyFilePath_)));
        return {};
    }
    const QString plain = QString::fromUtf8(message);
    Wipe(message);
    return plain;
}

} // namespace lumora
