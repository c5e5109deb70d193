#pragma once

#include <QString>

// Protects the proxy password in kvt.ini: libsodium's secretbox under a random key of this
// user, kept in a file only the user can read. A protected value is "enc:" followed by the
// base64 of the nonce and the ciphertext. A key file that others may read or write, or that
// belongs to another user, is refused: a key they could read protects nothing.
namespace lumora {

class SecretStore {
public:
    explicit SecretStore(QString keyFilePath);

    // $XDG_CONFIG_HOME/varnel-lumora/secret.key, with ~/.config when XDG_CONFIG_HOME is unset.
    static QString DefaultKeyFilePath();

    // The protected form of the text; an empty text stays empty. Creates the key file (mode
    // 0600, in a folder of mode 0700) the first time. Empty when no key could be had, with the
    // reason, a sentence for the user, in *error.
    QString protect(const QString& plain, QString* error = nullptr) const;
    // The text of a protected value, or empty when it cannot be opened (no key, another key,
    // damaged), with the reason in *error. Any value without the "enc:" mark is a password saved
    // as plain text and is returned as it is.
    QString reveal(const QString& stored, QString* error = nullptr) const;

private:
    QString keyFilePath_;
};

} // namespace lumora
