#pragma once

#include "spreadsheet/crypto/HashAlgorithm.h"

#include <QByteArray>
#include <QByteArrayView>
#include <initializer_list>

struct evp_md_ctx_st;
class QIODevice;

namespace spreadsheet::crypto {

// One reusable digest context: the key derivation hashes 100,000 times, and a fresh context
// per round would cost more than the hashing.
class Digest
{
public:
    explicit Digest(HashAlgorithm algorithm);
    ~Digest();
    Digest(const Digest &) = delete;
    Digest &operator=(const Digest &) = delete;

    HashAlgorithm algorithm() const { return m_algorithm; }
    int size() const { return hashSize(m_algorithm); }

    // The hash of the concatenated parts.
    QByteArray hash(std::initializer_list<QByteArrayView> parts);
    // The hash of what the device gives from its position to its end; empty when it fails.
    QByteArray hash(QIODevice &device);
    // The same into a buffer of size() bytes, without allocating.
    void hashInto(std::initializer_list<QByteArrayView> parts, unsigned char *out);

private:
    HashAlgorithm m_algorithm;
    evp_md_ctx_st *m_context = nullptr;
};

} // namespace spreadsheet::crypto
