// Speed of the encryption container: the password hash that every open and save pays once,
// and encryption and decryption of packages as big as a shop's workbook may grow.
#include "spreadsheet/crypto/EncryptedPackage.h"
#include "spreadsheet/crypto/PasswordKey.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace spreadsheet::crypto;

namespace {

const QString Password = QStringLiteral("58402638514");

QByteArray package(qsizetype megabytes)
{
    QByteArray bytes(megabytes * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(megabytes);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

void keyDerivation(benchmark::State &state)
{
    const QByteArray salt(16, 's');
    for (auto _ : state) {
        PasswordKey key(HashAlgorithm::Sha512, salt, Password, 100000);
        benchmark::DoNotOptimize(key.hash().constData());
    }
}
BENCHMARK(keyDerivation)->Unit(benchmark::kMillisecond);

void encrypt(benchmark::State &state)
{
    const QByteArray plain = package(state.range(0));
    for (auto _ : state) {
        auto sealed = encryptPackage(plain, Password);
        if (!sealed)
            state.SkipWithError("encryption failed");
        benchmark::DoNotOptimize(sealed.value().constData());
    }
    state.SetBytesProcessed(state.iterations() * plain.size());
}
BENCHMARK(encrypt)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

void decrypt(benchmark::State &state)
{
    const QByteArray plain = package(state.range(0));
    const QByteArray sealed = encryptPackage(plain, Password).value();
    for (auto _ : state) {
        auto opened = decryptPackage(sealed, Password);
        if (!opened)
            state.SkipWithError("decryption failed");
        benchmark::DoNotOptimize(opened.value().constData());
    }
    state.SetBytesProcessed(state.iterations() * plain.size());
}
BENCHMARK(decrypt)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
