/*
 * Translates the hash enum into what the encryption code needs from it: digest lengths, the names
 * written in and read from the encryption descriptor, and the OpenSSL digest to run. Name parsing
 * goes back through hashAlgorithmName, so the two stay in step.
 */
#include "spreadsheet/crypto/HashAlgorithm.h"

#include <openssl/evp.h>

#include <array>

namespace spreadsheet::crypto {

int hashSize(HashAlgorithm algorithm)
{
    switch (algorithm) {
    case HashAlgorithm::Sha1:
        return 20;
    case HashAlgorithm::Sha256:
        return 32;
    case HashAlgorithm::Sha384:
        return 48;
    case HashAlgorithm::Sha512:
        return 64;
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

QString hashAlgorithmName(HashAlgorithm algorithm)
{
    switch (algorithm) {
    case HashAlgorithm::Sha1:
        return QStringLiteral("SHA1");
    case HashAlgorithm::Sha256:
        return QStringLiteral("SHA256");
    case HashAlgorithm::Sha384:
        return QStringLiteral("SHA384");
    case HashAlgorithm::Sha512:
        return QStringLiteral("SHA512");
    }
    return {};
}

std::optional<HashAlgorithm> hashAlgorithmFromName(const QString &name)
{
    // Some writers spell SHA-1 with a dash.
    const QString upper = name.toUpper().remove(QLatin1Char('-'));
    // Example: "sha-512" becomes "SHA512" and matches Sha512; a name that matches none of the four
    // gives nullopt.
    for (HashAlgorithm algorithm : {HashAlgorithm::Sha1, HashAlgorithm::Sha256,
                                    HashAlgorithm::Sha384, HashAlgorithm::Sha512}) {
        if (upper == hashAlgorithmName(algorithm))
            return algorithm;
    }
    return std::nullopt;
}

const evp_md_st *evpDigest(HashAlgorithm algorithm)
{
    // Fetched once: handing EVP_sha512() to every digest makes OpenSSL 3 look the
    // implementation up again each time, which more than doubles the 100,000 rounds of the
    // password hash.
    static const std::array<EVP_MD *, 4> fetched = {
        EVP_MD_fetch(nullptr, "SHA1", nullptr), EVP_MD_fetch(nullptr, "SHA256", nullptr),
        EVP_MD_fetch(nullptr, "SHA384", nullptr), EVP_MD_fetch(nullptr, "SHA512", nullptr)};
    // The array follows the enumerators' declaration order, so the enum value indexes it directly;
    // a fetch that gave null falls back to OpenSSL's built-in getter below.
    const EVP_MD *md = fetched[size_t(algorithm)];
    if (md)
        return md;
    switch (algorithm) {
    case HashAlgorithm::Sha1:
        return EVP_sha1();
    case HashAlgorithm::Sha256:
        return EVP_sha256();
    case HashAlgorithm::Sha384:
        return EVP_sha384();
    case HashAlgorithm::Sha512:
        return EVP_sha512();
    }
    return nullptr;
}

} // namespace spreadsheet::crypto
