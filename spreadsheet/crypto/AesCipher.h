#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

struct evp_cipher_ctx_st;

namespace spreadsheet::crypto {

// AES without padding (callers pad to the block size themselves, as the file format asks) in
// CBC or ECB mode. The key schedule is set once; each run takes a new IV, so the 4096-byte
// segments of a package reuse one context.
class AesCipher
{
public:
    enum class Mode
    {
        Cbc,
        Ecb
    };
    enum class Direction
    {
        Encrypt,
        Decrypt
    };
    static constexpr int BlockSize = 16;

    // keyBytes must be 16, 24 or 32; isValid() tells whether the context was set up.
    AesCipher(Mode mode, Direction direction, QByteArrayView key);
    ~AesCipher();
    AesCipher(const AesCipher &) = delete;
    AesCipher &operator=(const AesCipher &) = delete;

    bool isValid() const { return m_valid; }

    // Runs length bytes (a multiple of BlockSize) from in to out; in and out may be the same.
    // The IV is ignored in ECB mode.
    bool run(QByteArrayView iv, const char *in, char *out, qsizetype length);
    std::optional<QByteArray> run(QByteArrayView iv, QByteArrayView data);

    static bool isValidKeySize(qsizetype bytes)
    {
        return bytes == 16 || bytes == 24 || bytes == 32;
    }

private:
    evp_cipher_ctx_st *m_context = nullptr;
    Mode m_mode;
    bool m_valid = false;
};

} // namespace spreadsheet::crypto
