#pragma once

#include <QString>
#include <optional>

struct evp_md_st;

namespace spreadsheet::crypto {

// The hash functions an encrypted workbook may name. Office writes SHA-512 (since 2013) or
// SHA-1 (2007, 2010); the others are legal in the descriptor and cost nothing to accept.
enum class HashAlgorithm
{
    Sha1,
    Sha256,
    Sha384,
    Sha512,
};

// The longest digest of them, for buffers on the stack.
constexpr int MaxHashSize = 64;

// Digest length in bytes.
int hashSize(HashAlgorithm algorithm);
// The name used in the encryption descriptor ("SHA512").
QString hashAlgorithmName(HashAlgorithm algorithm);
std::optional<HashAlgorithm> hashAlgorithmFromName(const QString &name);
const evp_md_st *evpDigest(HashAlgorithm algorithm);

} // namespace spreadsheet::crypto
