// The encryption container: any bytes to decryptPackage with the password of the seeds.
#include "FuzzInput.h"
#include "spreadsheet/crypto/EncryptedPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString password = QStringLiteral("58402638514");
    auto plain = spreadsheet::crypto::decryptPackage(fuzzBytes(data, size), password);
    if (plain)
        FUZZ_CHECK(!plain.value().isNull());
    return 0;
}
