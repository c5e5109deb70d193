#include "workbench/store/secretstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cstring>
#include <sodium.h>
#include <unistd.h>

namespace lumora {

namespace {

constexpr QStringView kProtectedMark = u"enc:";
constexpr qsizetype kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype kTagSize = crypto_secretbox_MACBYTES;

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

unsigned char* Bytes(QByteArray& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

const unsigned char* Bytes(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

void Wipe(QByteArray& bytes) {
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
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

    // Reads a key file of exactly the key's size.
    bool read(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        std::array<char, crypto_secretbox_KEYBYTES + 1> buffer{};
        const qint64 got = file.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (got == size())
            std::memcpy(bytes_.data(), buffer.data(), bytes_.size());
        sodium_memzero(buffer.data(), buffer.size());
        return got == size();
    }

    // Makes a new random key file, readable by the user only, in a folder only the user can
    // enter. Another process that made the file first wins: its key is read.
    bool create(const QString& path) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir(folder).exists()) {
            QDir().mkpath(QFileInfo(folder).absolutePath());
            QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return read(path);
        randombytes_buf(bytes_.data(), bytes_.size());
        const bool written = file.write(reinterpret_cast<const char*>(bytes_.data()), size()) == size() &&
                             file.flush() && ::fsync(file.handle()) == 0;
        file.close();
        if (!written)
            file.remove();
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
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/varnel-lumora/secret.key"));
}

QString SecretStore::protect(const QString& plain) const {
    if (plain.isEmpty() || !SodiumReady())
        return {};
    Key key;
    if (!key.read(keyFilePath_) && !key.create(keyFilePath_))
        return {};
    QByteArray message = plain.toUtf8();
    QByteArray sealed(kNonceSize + kTagSize + message.size(), Qt::Uninitialized);
    unsigned char* nonce = Bytes(sealed);
    randombytes_buf(nonce, kNonceSize);
    crypto_secretbox_easy(nonce + kNonceSize, Bytes(message), static_cast<unsigned long long>(message.size()),
                          nonce, key.data());
    Wipe(message);
    return kProtectedMark + QString::fromLatin1(sealed.toBase64());
}

QString SecretStore::reveal(const QString& stored) const {
    if (!stored.startsWith(kProtectedMark))
        return stored;
    if (!SodiumReady())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(stored.sliced(kProtectedMark.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& sealed = decoded.decoded;
    if (!decoded || sealed.size() < kNonceSize + kTagSize)
        return {};
    Key key;
    if (!key.read(keyFilePath_))
        return {};
    const unsigned char* nonce = Bytes(sealed);
    QByteArray message(sealed.size() - kNonceSize - kTagSize, Qt::Uninitialized);
    const auto sealedLength = static_cast<unsigned long long>(sealed.size() - kNonceSize);
    if (crypto_secretbox_open_easy(Bytes(message), nonce + kNonceSize, sealedLength, nonce, key.data()) != 0)
        return {};
    const QString plain = QString::fromUtf8(message);
    Wipe(message);
    return plain;
}

} // namespace lumora
