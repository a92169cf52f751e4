#pragma once

#include "spreadsheet/crypto/HashAlgorithm.h"

#include <QByteArray>
#include <QByteArrayView>

struct evp_mac_ctx_st;

namespace spreadsheet::crypto {

// An HMAC fed in pieces, so that a package is checked chunk by chunk as it is encrypted or
// decrypted instead of in a second pass over all of it.
class Hmac
{
public:
    Hmac(HashAlgorithm algorithm, QByteArrayView key);
    ~Hmac();
    Hmac(const Hmac &) = delete;
    Hmac &operator=(const Hmac &) = delete;

    bool isValid() const { return m_context != nullptr; }
    bool update(QByteArrayView bytes);
    // The code; empty when any step failed.
    QByteArray final();

private:
    evp_mac_ctx_st *m_context = nullptr;
    bool m_failed = false;
};

} // namespace spreadsheet::crypto
