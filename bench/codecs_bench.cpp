#include "core/values/run_length_codec.h"
#include "digest/md5.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// A blob shaped like a stored dependency tree: short texts with repeated padding.
QByteArray sampleBlob(int size)
{
    QByteArray blob;
    blob.reserve(size);
    int i = 0;
    while (blob.size() < size) {
        blob.append("Client ").append(QByteArray::number(i++ % 97));
        blob.append(QByteArray(i % 13, '\0'));
    }
    blob.truncate(size);
    return blob;
}

void BM_Md5(benchmark::State& state)
{
    const QByteArray blob = sampleBlob(static_cast<int>(state.range(0)));
    unsigned char digest[16];
    for (auto _ : state) {
        MD5Context ctx;
        MD5Init(&ctx);
        MD5Update(&ctx, reinterpret_cast<const unsigned char*>(blob.constData()),
                  static_cast<unsigned int>(blob.size()));
        MD5Final(digest, &ctx);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * blob.size());
}
BENCHMARK(BM_Md5)->Arg(4096)->Arg(1 << 20);

void BM_CompressThenHex(benchmark::State& state)
{
    const QByteArray blob = sampleBlob(static_cast<int>(state.range(0)));
    CRLEProcessor codec;
    QByteArray packed;
    QString text;
    for (auto _ : state) {
        codec.Compress(packed, blob);
        codec.EncodeHex(text, packed);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * blob.size());
}
BENCHMARK(BM_CompressThenHex)->Arg(4096)->Arg(1 << 20);

void BM_HexThenDecompress(benchmark::State& state)
{
    const QByteArray blob = sampleBlob(static_cast<int>(state.range(0)));
    CRLEProcessor codec;
    QByteArray packed;
    QString text;
    codec.Compress(packed, blob);
    codec.EncodeHex(text, packed);
    QByteArray plain;
    for (auto _ : state) {
        codec.DecodeHex(packed, text);
        codec.Decompress(plain, packed);
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(state.iterations() * blob.size());
}
BENCHMARK(BM_HexThenDecompress)->Arg(4096)->Arg(1 << 20);

} // namespace

BENCHMARK_MAIN();
