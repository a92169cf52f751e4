/*
 * Wraps an OpenSSL EVP cipher context for AES without padding in CBC or ECB mode. The constructor
 * picks the cipher from the key length and loads the key once. Each run restarts the context with
 * a new IV and pushes whole blocks through it in slices that fit an int. The QByteArray overload
 * of run allocates the output and gives nullopt on failure.
 */
#include "spreadsheet/crypto/AesCipher.h"

#include <openssl/evp.h>

#include <climits>

namespace spreadsheet::crypto {

namespace {

// Any key length other than 16, 24 or 32 bytes gives null, which leaves the cipher invalid.
const EVP_CIPHER *cipherFor(AesCipher::Mode mode, qsizetype keyBytes)
{
    const bool cbc = mode == AesCipher::Mode::Cbc;
    switch (keyBytes) {
    case 16:
        return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24:
        return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32:
        return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default:
        return nullptr;
    }
}

} // namespace

AesCipher::AesCipher(Mode mode, Direction direction, QByteArrayView key)
    : m_context(EVP_CIPHER_CTX_new()), m_mode(mode)
{
    const EVP_CIPHER *cipher = cipherFor(mode, key.size());
    // On any setup failure m_valid stays false, so every later run returns false; the destructor
    // still frees the context.
    if (!m_context || !cipher)
        return;
    const int encrypt = direction == Direction::Encrypt ? 1 : 0;
    if (EVP_CipherInit_ex(m_context, cipher, nullptr,
                          reinterpret_cast<const unsigned char *>(key.data()), nullptr,
                          encrypt) != 1)
        return;
    // With padding off the output is exactly as long as the input, which run checks through
    // written == chunk.
    EVP_CIPHER_CTX_set_padding(m_context, 0);
    m_valid = true;
}

AesCipher::~AesCipher()
{
    EVP_CIPHER_CTX_free(m_context);
}

bool AesCipher::run(QByteArrayView iv, const char *in, char *out, qsizetype length)
{
    // A length of 0 passes these checks and returns true once the IV has been reset.
    if (!m_valid || length < 0 || length % BlockSize != 0)
        return false;
    if (m_mode == Mode::Cbc && iv.size() != BlockSize)
        return false;
    // A null cipher and key keep the schedule; only the IV (and the chaining state) restart.
    if (EVP_CipherInit_ex(m_context, nullptr, nullptr, nullptr,
                          m_mode == Mode::Cbc ? reinterpret_cast<const unsigned char *>(iv.data())
                                              : nullptr,
                          -1) != 1)
        return false;
    auto *src = reinterpret_cast<const unsigned char *>(in);
    auto *dst = reinterpret_cast<unsigned char *>(out);
    // EVP takes int lengths; a big package goes through in slices.
    constexpr qsizetype slice = qsizetype(INT_MAX / BlockSize) * BlockSize;
    while (length > 0) {
        // Each slice is whole blocks, and the chaining state carries from one slice to the next in
        // the same context, so slicing gives the same bytes as a single call.
        const int chunk = int(qMin(length, slice));
        int written = 0;
        // Without padding a successful update writes exactly its input; any other count is a
        // failure.
        if (EVP_CipherUpdate(m_context, dst, &written, src, chunk) != 1 || written != chunk)
            return false;
        src += chunk;
        dst += chunk;
        length -= chunk;
    }
    return true;
}

std::optional<QByteArray> AesCipher::run(QByteArrayView iv, QByteArrayView data)
{
    // The output starts uninitialised and is filled by run; on failure it is dropped.
    QByteArray out(data.size(), Qt::Uninitialized);
    if (!run(iv, data.data(), out.data(), data.size()))
        return std::nullopt;
    return out;
}

} // namespace spreadsheet::crypto
