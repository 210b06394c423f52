// Save and Open of documents of growing size in the engine alone, without a disk:
// the file's bytes go to a sink that keeps none of them, and come back from memory
// in the pieces a file is read in. bench/run reads the time per byte of text from
// here to show that it stays the same from 1 KiB to 4 MiB.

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

void BM_Save(benchmark::State &state) {
    QuietSink sink;
    sealix::rij engine(sink);
    const sealix::DocumentBytes document(SampleText(static_cast<std::size_t>(state.range(0))));
    std::size_t fileBytes = 0;
    for (auto _ : state) {
        fileBytes = 0;
        sealix::WriteDocument(engine, document.Bytes(), [&](std::string_view piece) {
            benchmark::DoNotOptimize(piece.data());
            fileBytes += piece.size();
            return true;
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
}

void BM_Open(benchmark::State &state) {
    QuietSink sink;
    sealix::rij engine(sink);
    std::string file;
    sealix::EncodeDocument(engine, SampleText(static_cast<std::size_t>(state.range(0))), file);
    file += sealix::kLineEnd;
    constexpr std::size_t kPiece = std::size_t{1} << 17;  // as QtFileSystem reads
    for (auto _ : state) {
        sealix::DocumentReader reader(engine);
        for (std::size_t at = 0; at < file.size(); at += kPiece) {
            reader.Feed(std::string_view(file).substr(at, kPiece));
        }
        sealix::DocumentReader::Result result = reader.Finish();
        benchmark::DoNotOptimize(result.text.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark *b) {
    for (int size : {1 << 10, 1 << 16, 1 << 20, 1 << 22}) b->Arg(size);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_Open)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
