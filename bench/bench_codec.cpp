// Cost of encoding and decoding a 4 KiB "& V1" command: the setval command hex of a 4 KiB value
// (character references decoded, one number per code unit) and the decoding of a 4 KiB value reply.
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/codec/read_data.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSize = 4096;

QString value4k() {
    QString v;
    v.reserve(kSize);
    // Mostly plain text, with a character reference and a non-Latin-1 character now and then.
    while (v.size() < kSize) v += QStringLiteral("abcdefgh&amp;中ABCDEFG0123456789");
    v.truncate(kSize);
    return v;
}

void EncodeSetVal4KiB(benchmark::State& state) {
    const QString value = value4k();
    for (auto _ : state) benchmark::DoNotOptimize(molv::custom_instruction::setVal(QStringLiteral("param"), value));
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(EncodeSetVal4KiB);

void DecodeValueReply4KiB(benchmark::State& state) {
    const QString hex = molv::hex_transfer::strToHexString(value4k().left(kSize / 3)) + QStringLiteral(" 00");
    for (auto _ : state) benchmark::DoNotOptimize(molv::read_data::readValData(hex));
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(DecodeValueReply4KiB);

void DecodeHexBytes4KiB(benchmark::State& state) {
    const QString hex = molv::hex_transfer::strToHexString(QString(kSize, QLatin1Char('A')));
    for (auto _ : state) benchmark::DoNotOptimize(molv::hex_transfer::hexToUin8List(hex));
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
