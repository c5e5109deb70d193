#pragma once

#include <QString>

// Protects the proxy password in kvt.ini: libsodium's secretbox under a random key of this
// user, kept in a file only the user can read. A protected value is "enc:" followed by the
// base64 of the nonce and the ciphertext.
namespace lumora {

class SecretStore {
public:
    explicit SecretStore(QString keyFilePath);

    // $XDG_CONFIG_HOME/varnel-lumora/secret.key, with ~/.config when XDG_CONFIG_HOME is unset.
    static QString DefaultKeyFilePath();

    // The protected form of the text; an empty text stays empty. Creates the key file (mode
    // 0600, in a folder of mode 0700) the first time. Empty when no key could be had.
    QString protect(const QString& plain) const;
    // The text of a protected value, or empty when it cannot be opened (no key, another key,
    // damaged). Any value without the "enc:" mark is a password saved as plain text and is
    // returned as it is.
    QString reveal(const QString& stored) const;

private:
    QString keyFilePath_;
};

} // namespace lumora
