#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

struct evp_cipher_ctx_st;

namespace spreadsheet::recovery {

// AES-256-GCM for the records of a recovery journal. Each sealed block carries its own random
// nonce, so one key may seal any number of blocks across the journal's resets without ever
// repeating a nonce in practice (96 random bits).
class JournalCipher
{
public:
    static constexpr int KeySize = 32;
    static constexpr int NonceSize = 12;
    static constexpr int TagSize = 16;
    static constexpr int Overhead = NonceSize + TagSize;

    // key must be KeySize bytes; isValid() tells whether the context was set up.
    explicit JournalCipher(QByteArrayView key);
    ~JournalCipher();
    JournalCipher(const JournalCipher &) = delete;
    JournalCipher &operator=(const JournalCipher &) = delete;

    bool isValid() const { return m_valid; }

    // nonce + ciphertext + tag; empty on failure (no random bytes, a broken context).
    QByteArray seal(QByteArrayView aad, QByteArrayView plain);
    // The plaintext of a sealed block, or nothing when it fails authentication.
    std::optional<QByteArray> open(QByteArrayView aad, QByteArrayView sealed);

private:
    bool takeNonce(unsigned char *nonce);

    evp_cipher_ctx_st *m_context = nullptr;
    unsigned char m_key[KeySize] = {};
    bool m_valid = false;
    // The context holds the key set up for sealing: each block then sets only its nonce (a
    // summary refresh seals tens of thousands).
    bool m_sealing = false;
    // Random nonces drawn many at a time.
    static constexpr int kPooledNonces = 64;
    unsigned char m_nonces[NonceSize * kPooledNonces] = {};
    int m_noncesLeft = 0;
};

} // namespace spreadsheet::recovery
