#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/crypto/HashAlgorithm.h"

#include <QByteArray>

namespace spreadsheet::crypto {

// The XML descriptor of agile encryption that follows the version in the EncryptionInfo
// stream: how the package key encrypts the package (keyData), the integrity check of the
// encrypted package (dataIntegrity) and the package key locked with the password
// (the password key encryptor).
class AgileDescriptor
{
public:
    // Cipher parameters shared by keyData and the password key encryptor. Only AES in CBC mode
    // is accepted, the cipher every writer uses.
    struct CipherParameters
    {
        HashAlgorithm hash = HashAlgorithm::Sha512;
        int keyBits = 256;
        int blockSize = 16;
        QByteArray salt;
    };

    CipherParameters keyData;

    bool hasDataIntegrity = false;
    QByteArray encryptedHmacKey;
    QByteArray encryptedHmacValue;

    CipherParameters passwordKey;
    quint32 spinCount = 100000;
    QByteArray encryptedVerifierHashInput;
    QByteArray encryptedVerifierHashValue;
    QByteArray encryptedKeyValue;

    // Parses and checks the descriptor. A descriptor that does not parse, or whose values are
    // out of their ranges, gives DamagedFile; a well-formed one naming a cipher, chaining or
    // key encryptor that is not supported also gives DamagedFile with that said in the detail.
    static Result<AgileDescriptor> parse(const QByteArray &xml);

    QByteArray toXml() const;

    // The largest spin count the format allows; it bounds the work a hostile file can ask.
    static constexpr quint32 MaxSpinCount = 10000000;
};

} // namespace spreadsheet::crypto
