// The blob codecs against raw peers doing the same work on the same bytes, interleaved pair by
// pair, each ratio printed for comparison: the MD5 digest against Qt's, the upper-case hex text
// against QByteArray's hex codec, and the run-length coder against a plain loop writing the
// same packet format. Each pair must give the same result.

#include "bench/bench_support.h"
#include "core/values/run_length_codec.h"
#include "digest/md5.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>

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

/// Runs `path` and `raw` `kRounds` times each per iteration, interleaved by iteration, and
/// reports the ratio (for comparison: the codecs have no goal of their own); `same` checks after
/// each pair that both gave the same result.
void compare(benchmark::State& state, const std::function<void()>& path,
             const std::function<void()>& raw, const std::function<bool()>& same,
             const std::string& name)
{
    const int rounds = state.range(0) < 65536 ? 2000 : 10;
    const auto repeat = [rounds](const std::function<void()>& work) {
        return benchsupport::MillisecondsOf([&] {
            for (int round = 0; round < rounds; ++round)
                work();
        });
    };
    benchsupport::TimesAgainstBaseline times;
    bool rawFirst = false;
    for (auto _ : state) {
        rawFirst = !rawFirst;
        const double rawBefore = rawFirst ? repeat(raw) : 0;
        const double pathMs = repeat(path);
        const double rawMs = rawFirst ? rawBefore : repeat(raw);
        if (!same()) {
            state.SkipWithError("the path and its raw peer differ");
            return;
        }
        times.Add(pathMs, rawMs);
        state.SetIterationTime(pathMs / 1000);
    }
    state.SetBytesProcessed(state.iterations() * rounds * state.range(0));
    times.Report(state, name, "raw");
}

void BM_Md5AgainstQt(benchmark::State& state)
{
    const QByteArray blob = sampleBlob(static_cast<int>(state.range(0)));
    QByteArray digest(16, '\0');
    QByteArray peer;
    compare(
        state,
        [&] {
            MD5Context ctx;
            MD5Init(&ctx);
            MD5Update(&ctx, reinterpret_cast<const unsigned char*>(blob.constData()),
                      static_cast<unsigned int>(blob.size()));
            MD5Final(reinterpret_cast<unsigned char*>(digest.data()), &ctx);
        },
        [&] { peer = QCryptographicHash::hash(blob, QCryptographicHash::Md5); },
        [&] { return digest == peer; }, "md5");
}

void BM_HexAgainstQt(benchmark::State& state)
{
    const QByteArray blob = sampleBlob(static_cast<int>(state.range(0)));
    const CRLEProcessor codec;
    QString text;
    QByteArray bytes;
    QString peerText;
    QByteArray peerBytes;
    compare(
        state,
        [&] {
            codec.EncodeHex(text, blob);
            codec.DecodeHex(bytes, text);
        },
        [&] {
            peerText = QString::fromLatin1(blob.toHex().toUpper());
            peerBytes = QByteArray::fromHex(peerText.toLatin1());
        },
        [&] { return text == peerText && bytes == blob && peerBytes == blob; }, "hex");
}

/// The packet format written by a plain loop: a repeat packet for each run of two or more
/// equal bytes (at most 129), literal packets of at most 128 bytes between them.
void rawRunLength(QByteArray& packed, const QByteArray& plain)
{
    packed.clear();
    const char* bytes = plain.constData();
    const qsizetype size = plain.size();
    qsizetype literalStart = 0;
    const auto flushLiterals = [&](qsizetype end) {
        while (literalStart < end) {
            const qsizetype count = std::min<qsizetype>(end - literalStart, 128);
            packed.append(static_cast<char>(count - 1));
            packed.append(bytes + literalStart, count);
            literalStart += count;
        }
    };
    qsizetype at = 0;
    while (at < size) {
        qsizetype run = 1;
        while (at + run < size && run < 129 && bytes[at + run] == bytes[at])
            ++run;
        if (run >= 2) {
            flushLiterals(at);
            packed.append(static_cast<char>(0x80 + run - 2));
            packed.append(bytes[at]);
            at += run;
            literalStart = at;
        } else {
            ++at;
        }
    }
    flushLiterals(size);
}

void BM_RunLengthAgainstPlainLoop(benchmark::State& state)
{
    const QByteArray blob = sampleBlob(static_cast<int>(state.range(0)));
    const CRLEProcessor codec;
    QByteArray packed;
    QByteArray peerPacked;
    QByteArray plain;
    QByteArray peerPlain;
    compare(
        state, [&] { codec.Compress(packed, blob); }, [&] { rawRunLength(peerPacked, blob); },
        [&] {
            // Both packings must expand to the blob; the coder's own choices may differ.
            return codec.Decompress(plain, packed) && plain == blob &&
                   codec.Decompress(peerPlain, peerPacked) && peerPlain == blob;
        },
        "compress");
}

BENCHMARK(BM_Md5AgainstQt)->Arg(4096)->Arg(1 << 20)->UseManualTime()->Iterations(9);
BENCHMARK(BM_HexAgainstQt)->Arg(4096)->Arg(1 << 20)->UseManualTime()->Iterations(9);
BENCHMARK(BM_RunLengthAgainstPlainLoop)->Arg(4096)->Arg(1 << 20)->UseManualTime()->Iterations(9);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, false);
}
