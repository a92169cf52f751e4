/*
 * Seals and opens journal records with AES-256-GCM through one reusable OpenSSL context. A sealed
 * block is the nonce, then the ciphertext, then the tag, so it is Overhead bytes longer than its
 * plaintext. seal keeps the key loaded between calls and changes only the nonce. Nonces come from
 * a pool of random bytes refilled kPooledNonces at a time. open reloads the context for
 * decryption, so the next seal must load the key again. A key of the wrong size leaves the object
 * invalid, and then both calls return nothing.
 */
#include "spreadsheet/recovery/JournalCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>

namespace spreadsheet::recovery {

JournalCipher::JournalCipher(QByteArrayView key)
{
    // A wrong-sized key leaves m_valid false and m_context null, so seal and open fail at their
    // first check.
    if (key.size() != KeySize)
        return;
    std::memcpy(m_key, key.data(), KeySize);
    m_context = EVP_CIPHER_CTX_new();
    m_valid = m_context != nullptr;
}

JournalCipher::~JournalCipher()
{
    EVP_CIPHER_CTX_free(m_context);
    OPENSSL_cleanse(m_key, sizeof m_key);
    OPENSSL_cleanse(m_nonces, sizeof m_nonces);
}

bool JournalCipher::takeNonce(unsigned char *nonce)
{
    // The pool is handed out from its end downward: of 64 nonces, the first call takes bytes
    // 756..767 and the last takes bytes 0..11, after which the whole pool is drawn again.
    if (m_noncesLeft == 0) {
        if (RAND_bytes(m_nonces, sizeof m_nonces) != 1)
            return false;
        m_noncesLeft = kPooledNonces;
    }
    --m_noncesLeft;
    std::memcpy(nonce, m_nonces + m_noncesLeft * NonceSize, NonceSize);
    return true;
}

QByteArray JournalCipher::seal(QByteArrayView aad, QByteArrayView plain)
{
    // Both the output size and the int lengths that OpenSSL takes must fit, hence the INT_MAX
    // bounds.
    if (!m_valid || plain.size() > INT_MAX - Overhead || aad.size() > INT_MAX)
        return {};
    QByteArray out(Overhead + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    unsigned char *body = nonce + NonceSize;
    unsigned char *tag = body + plain.size();
    int length = 0;
    if (!m_sealing) {
        if (EVP_EncryptInit_ex(m_context, EVP_aes_256_gcm(), nullptr, m_key, nullptr) != 1)
            return {};
        m_sealing = true;
    }
    if (!takeNonce(nonce) || EVP_EncryptInit_ex(m_context, nullptr, nullptr, nullptr, nonce) != 1 ||
        EVP_EncryptUpdate(m_context, nullptr, &length,
                          reinterpret_cast<const unsigned char *>(aad.data()),
                          int(aad.size())) != 1 ||
        EVP_EncryptUpdate(m_context, body, &length,
                          reinterpret_cast<const unsigned char *>(plain.data()),
                          int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(m_context, body + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(m_context, EVP_CTRL_GCM_GET_TAG, TagSize, tag) != 1) {
        m_sealing = false; // the key is set up afresh
        return {};
    }
    return out;
}

std::optional<QByteArray> JournalCipher::open(QByteArrayView aad, QByteArrayView sealed)
{
    if (!m_valid || sealed.size() < Overhead || sealed.size() > INT_MAX || aad.size() > INT_MAX)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.data());
    const unsigned char *body = nonce + NonceSize;
    const int bodySize = int(sealed.size()) - Overhead;
    // OpenSSL takes the expected tag through a non-const pointer; it only reads it.
    unsigned char tag[TagSize];
    std::memcpy(tag, body + bodySize, TagSize);
    QByteArray plain(bodySize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    int length = 0;
    // Decryption reinitialises the shared context and drops the key it held for sealing; clearing
    // m_sealing makes the next seal load the key again.
    m_sealing = false;
    if (EVP_DecryptInit_ex(m_context, EVP_aes_256_gcm(), nullptr, m_key, nonce) != 1 ||
        EVP_DecryptUpdate(m_context, nullptr, &length,
                          reinterpret_cast<const unsigned char *>(aad.data()),
                          int(aad.size())) != 1 ||
        EVP_DecryptUpdate(m_context, out, &length, body, bodySize) != 1 ||
        EVP_CIPHER_CTX_ctrl(m_context, EVP_CTRL_GCM_SET_TAG, TagSize, tag) != 1 ||
        EVP_DecryptFinal_ex(m_context, out + length, &length) != 1) {
        // Nothing decrypted from a block that failed its tag is left in memory.
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return std::nullopt;
    }
    return plain;
}

} // namespace spreadsheet::recovery
