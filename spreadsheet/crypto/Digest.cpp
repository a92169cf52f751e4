/*
 * Wraps one OpenSSL EVP digest context and initialises it afresh for each hash. hash() over parts
 * and hashInto() feed the parts in order and finalise into size() bytes. The device form reads its
 * input through one reused 1 MiB buffer. OpenSSL failures throw, but a failed device read answers
 * an empty array.
 */
#include "spreadsheet/crypto/Digest.h"

#include <QIODevice>
#include <openssl/evp.h>
#include <stdexcept>

namespace spreadsheet::crypto {

Digest::Digest(HashAlgorithm algorithm) : m_algorithm(algorithm), m_context(EVP_MD_CTX_new())
{
    // A null context means OpenSSL could not allocate, so it is reported as a failed allocation.
    if (!m_context)
        throw std::bad_alloc();
}

Digest::~Digest()
{
    EVP_MD_CTX_free(m_context);
}

QByteArray Digest::hash(std::initializer_list<QByteArrayView> parts)
{
    // size() is the algorithm's output length, which is exactly what EVP_DigestFinal_ex writes.
    QByteArray out(size(), Qt::Uninitialized);
    hashInto(parts, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

QByteArray Digest::hash(QIODevice &device)
{
    if (EVP_DigestInit_ex(m_context, evpDigest(m_algorithm), nullptr) != 1)
        throw std::runtime_error("digest initialisation failed");
    // One buffer serves every read, so a large device is never held whole in memory.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(buffer.data(), buffer.size());
        // A read error abandons the hash; an empty answer can never equal a digest of size()
        // bytes.
        if (n < 0)
            return {};
        if (n == 0)
            break;
        if (EVP_DigestUpdate(m_context, buffer.constData(), size_t(n)) != 1)
            throw std::runtime_error("digest update failed");
    }
    QByteArray out(size(), Qt::Uninitialized);
    if (EVP_DigestFinal_ex(m_context, reinterpret_cast<unsigned char *>(out.data()), nullptr) != 1)
        throw std::runtime_error("digest finalisation failed");
    return out;
}

void Digest::hashInto(std::initializer_list<QByteArrayView> parts, unsigned char *out)
{
    // These calls fail only when memory runs out or the provider is missing; both leave
    // nothing sensible to do but stop.
    if (EVP_DigestInit_ex(m_context, evpDigest(m_algorithm), nullptr) != 1)
        throw std::runtime_error("digest initialisation failed");
    for (QByteArrayView part : parts) {
        // Empty parts are skipped, since they add nothing to the hash.
        if (!part.isEmpty() && EVP_DigestUpdate(m_context, part.data(), size_t(part.size())) != 1)
            throw std::runtime_error("digest update failed");
    }
    if (EVP_DigestFinal_ex(m_context, out, nullptr) != 1)
        throw std::runtime_error("digest finalisation failed");
}

} // namespace spreadsheet::crypto
