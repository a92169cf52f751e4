/*
 * Holds its own copy of the key and salt and encrypts or decrypts agile-encryption data segment by
 * segment; the key copy is wiped on destruction. firstSegment lets a caller feed the package in
 * chunks that start on segment boundaries while the numbering carries on.
 */
#include "spreadsheet/crypto/SegmentCipher.h"

#include "spreadsheet/crypto/Digest.h"

#include <openssl/crypto.h>

namespace spreadsheet::crypto {

SegmentCipher::SegmentCipher(AesCipher::Direction direction, HashAlgorithm hash, QByteArrayView key,
                             QByteArrayView salt, int blockSize)
    : m_direction(direction), m_hash(hash), m_key(key.toByteArray()), m_salt(salt.toByteArray()),
      m_blockSize(blockSize)
{
}

SegmentCipher::~SegmentCipher()
{
    OPENSSL_cleanse(m_key.data(), size_t(m_key.size()));
}

QByteArray SegmentCipher::iv(HashAlgorithm hash, QByteArrayView salt, QByteArrayView blockKey,
                             int blockSize)
{
    Digest digest(hash);
    QByteArray iv = digest.hash({salt, blockKey});
    if (iv.size() >= blockSize)
        iv.truncate(blockSize);
    else
        iv.append(blockSize - iv.size(), char(0x36));
    return iv;
}

bool SegmentCipher::run(const char *in, char *out, qsizetype length, qsizetype firstSegment) const
{
    // Example: with 16-byte blocks, 10000 bytes pass and run as segments of 4096, 4096 and 1808
    // bytes; 10001 bytes fail.
    if (length < 0 || length % m_blockSize != 0)
        return false;
    AesCipher cipher(AesCipher::Mode::Cbc, m_direction, m_key);
    if (!cipher.isValid())
        return false;
    Digest digest(m_hash);
    unsigned char hash[MaxHashSize];
    for (qsizetype offset = 0, segment = firstSegment; offset < length;
         offset += SegmentSize, ++segment) {
        const quint32 index = quint32(segment);
        const unsigned char number[4] = {quint8(index), quint8(index >> 8), quint8(index >> 16),
                                         quint8(index >> 24)};
        digest.hashInto({m_salt, QByteArrayView(number, 4)}, hash);
        // The digest is cut to the block size (64 SHA-512 bytes become 16) and padded with 0x36
        // only when it is shorter. A fresh IV for each segment restarts the CBC chain, so every
        // segment decrypts on its own.
        QByteArray iv(reinterpret_cast<const char *>(hash), qMin(digest.size(), m_blockSize));
        if (iv.size() < m_blockSize)
            iv.append(m_blockSize - iv.size(), char(0x36));
        if (!cipher.run(iv, in + offset, out + offset, qMin(SegmentSize, length - offset)))
            return false;
    }
    return true;
}

} // namespace spreadsheet::crypto
