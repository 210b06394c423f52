// Time to store and to read back documents of growing size, whole files in memory.

#include <benchmark/benchmark.h>

#include <string>

#include "document.h"
#include "rij.h"

namespace {

class QuietSink final : public sealix::MessageSink {
public:
    void Show(const sealix::Message &) override {}
};

std::u16string SampleText(std::size_t characters) {
    static const std::u16string line =
        u"The quick brown fox jumps over the lazy dog, \u00E9\u20AC.\r\n";
    std::u16string text;
    text.reserve(characters);
    while (text.size() < characters) text += line;
    text.resize(characters);
    return text;
}

void BM_Encode(benchmark::State &state) {
    QuietSink sink;
    sealix::rij engine(sink);
    const std::u16string text = SampleText(static_cast<std::size_t>(state.range(0)));
    std::string line;
    for (auto _ : state) {
        sealix::EncodeDocument(engine, text, line);
        benchmark::DoNotOptimize(line.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["file_bytes"] = static_cast<double>(line.size() + 2);
}

void BM_Decode(benchmark::State &state) {
    QuietSink sink;
    sealix::rij engine(sink);
    std::string file;
    sealix::EncodeDocument(engine, SampleText(static_cast<std::size_t>(state.range(0))), file);
    file += sealix::kLineEnd;
    for (auto _ : state) {
        sealix::DocumentReader::Result result = sealix::DecodeDocument(engine, file);
        benchmark::DoNotOptimize(result.text.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Encode)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
