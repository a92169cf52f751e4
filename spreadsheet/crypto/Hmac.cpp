/*
 * Wraps OpenSSL's EVP_MAC HMAC, with one algorithm fetched once and shared by every instance. A
 * failed construction leaves the context null, which isValid reports, and a failed update latches
 * so that final yields an empty code rather than a wrong one.
 */
#include "spreadsheet/crypto/Hmac.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace spreadsheet::crypto {

namespace {

EVP_MAC *hmacAlgorithm()
{
    static EVP_MAC *const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

} // namespace

Hmac::Hmac(HashAlgorithm algorithm, QByteArrayView key)
{
    EVP_MAC *mac = hmacAlgorithm();
    if (!mac)
        return;
    m_context = EVP_MAC_CTX_new(mac);
    if (!m_context)
        return;
    // digestName must live until EVP_MAC_init returns, since the parameter points into its bytes.
    QByteArray digestName = hashAlgorithmName(algorithm).toLatin1();
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName.data(), 0),
        OSSL_PARAM_construct_end()};
    if (EVP_MAC_init(m_context, reinterpret_cast<const unsigned char *>(key.data()),
                     size_t(key.size()), params) != 1) {
        EVP_MAC_CTX_free(m_context);
        m_context = nullptr;
    }
}

Hmac::~Hmac()
{
    EVP_MAC_CTX_free(m_context);
}

bool Hmac::update(QByteArrayView bytes)
{
    if (!m_context || m_failed)
        return false;
    // Empty input skips the call but still reports any earlier failure.
    if (!bytes.isEmpty() &&
        EVP_MAC_update(m_context, reinterpret_cast<const unsigned char *>(bytes.data()),
                       size_t(bytes.size())) != 1)
        m_failed = true;
    return !m_failed;
}

QByteArray Hmac::final()
{
    if (!m_context || m_failed)
        return {};
    // Sized for the largest digest, then cut to the length actually written, e.g. 64 bytes for
    // SHA-512.
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    size_t length = 0;
    if (EVP_MAC_final(m_context, reinterpret_cast<unsigned char *>(out.data()), &length,
                      size_t(out.size())) != 1)
        return {};
    out.truncate(qsizetype(length));
    return out;
}

} // namespace spreadsheet::crypto
