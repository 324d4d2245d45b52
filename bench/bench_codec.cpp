// Cost of encoding and decoding a 4 KiB "& V1" command: the setval command hex of a 4 KiB value (one
// number per code unit), the refusal of a 4 KiB value that holds a character reference, and the
// decoding of a 4 KiB value reply. Each checks what it made.
#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/codec/read_data.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSize = 4096;

// Mostly plain text with an ampersand and a non-Latin-1 character now and then; `piece` repeated.
QString value4k(const QString& piece = QStringLiteral("abcdefgh & 中ABCDEFG0123456789")) {
    QString v;
    v.reserve(kSize);
    while (v.size() < kSize) v += piece;
    v.truncate(kSize);
    return v;
}

void EncodeSetVal4KiB(benchmark::State& state) {
    const QString value = value4k();
    for (auto _ : state) {
        try {
            const QString hex = molv::custom_instruction::setVal(QStringLiteral("param"), value);
            // One number and a blank per code unit of the value at least.
            if (hex.size() < 2 * kSize) {
                state.SkipWithError("the command is shorter than its value");
                break;
            }
            benchmark::DoNotOptimize(hex);
        } catch (const molv::CodecError& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(EncodeSetVal4KiB);

// A value that the command would decode into another one is refused, not encoded.
void RefuseSetVal4KiBWithCharacterReference(benchmark::State& state) {
    const QString value = value4k(QStringLiteral("abcdefgh&amp;中ABCDEFG0123456789"));
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(molv::custom_instruction::setVal(QStringLiteral("param"), value));
            state.SkipWithError("a value with a character reference was encoded");
            break;
        } catch (const molv::CodecError&) {
        }
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(RefuseSetVal4KiBWithCharacterReference);

void DecodeValueReply4KiB(benchmark::State& state) {
    const QString text = value4k().left(kSize / 3);
    const QString hex = molv::hex_transfer::strToHexString(text) + QStringLiteral(" 00");
    for (auto _ : state) {
        const QString decoded = molv::read_data::readValData(hex);
        if (decoded != text) {
            state.SkipWithError("the reply did not decode to its value");
            break;
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(DecodeValueReply4KiB);

void DecodeHexBytes4KiB(benchmark::State& state) {
    const QString hex = molv::hex_transfer::strToHexString(QString(kSize, QLatin1Char('A')));
    for (auto _ : state) {
        const QByteArray bytes = molv::hex_transfer::hexToUin8List(hex);
        if (bytes.size() != kSize) {
            state.SkipWithError("the hex did not decode to its bytes");
            break;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(DecodeHexBytes4KiB);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
