// Throughput of the reply decoders and the hex codecs on 2048-byte replies, for spotting
// regressions. The baseline, measured in the same run, is a byte-by-byte hash (FNV-1a) of the
// same 2048 bytes: each decoder is also printed as a multiple of it, which moves less with the
// machine and its load than the times do.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "codec/hex_display.h"
#include "codec/hex_text_parser.h"
#include "codec_inputs.h"
#include "figures.h"
#include "gateway/channel_reply.h"
#include "gateway/system_reply.h"
#include "hart/hart_reply.h"

namespace kv::bench {
namespace {

const CodecInputs& Inputs() {
  static const CodecInputs inputs = MakeCodecInputs();
  return inputs;
}

void Processed(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// One multiply per byte, each depending on the last: a loop no compiler turns into vector code.
std::uint32_t Fnv1a(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

void BM_BaselineHash(benchmark::State& state) {
  const std::string& reply = Inputs().systemReply;
  for (auto _ : state) benchmark::DoNotOptimize(Fnv1a(reply));
  Processed(state, reply.size());
}

void BM_DecodeSystemReply(benchmark::State& state) {
  const std::string& reply = Inputs().systemReply;
  for (auto _ : state) benchmark::DoNotOptimize(gw::DecodeSystemReply(reply));
  Processed(state, reply.size());
}

void BM_DecodeChannelReply(benchmark::State& state) {
  const std::string& reply = Inputs().channelReply;
  for (auto _ : state) benchmark::DoNotOptimize(gw::DecodeChannelReply(reply, 0));
  Processed(state, reply.size());
}

void BM_DecodeIdentityReply(benchmark::State& state) {
  const std::string& reply = Inputs().identityReply;
  for (auto _ : state) benchmark::DoNotOptimize(hart::DecodeIdentityReply(reply));
  Processed(state, reply.size());
}

void BM_DecodeDynamicVariablesReply(benchmark::State& state) {
  const std::string& reply = Inputs().variablesReply;
  for (auto _ : state) benchmark::DoNotOptimize(hart::DecodeDynamicVariablesReply(reply, '.'));
  Processed(state, reply.size());
}

void BM_HexTextToBytes(benchmark::State& state) {
  const std::string& text = Inputs().hexText;
  for (auto _ : state) benchmark::DoNotOptimize(HexTextToBytes(text, kReplySize));
  Processed(state, text.size());
}

void BM_BytesToHexText(benchmark::State& state) {
  const std::string& bytes = Inputs().bytes;
  for (auto _ : state) benchmark::DoNotOptimize(BytesToHexText(bytes));
  Processed(state, bytes.size());
}

BENCHMARK(BM_BaselineHash);
BENCHMARK(BM_DecodeSystemReply);
BENCHMARK(BM_DecodeChannelReply);
BENCHMARK(BM_DecodeIdentityReply);
BENCHMARK(BM_DecodeDynamicVariablesReply);
BENCHMARK(BM_HexTextToBytes);
BENCHMARK(BM_BytesToHexText);

// Prints each result as figure lines instead of Google Benchmark's table.
class FigureReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override {
    PrintNote("codec: " + std::to_string(context.cpu_info.num_cpus) + " cpus, load average " +
              LoadAverage());
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      std::string name = run.benchmark_name();
      if (name.rfind("BM_", 0) == 0) name.erase(0, 3);
      if (run.error_occurred) {
        PrintNote("codec." + name + " failed: " + run.error_message);
        continue;
      }
      // Processor time: on a shared machine it moves less than wall time with the others' load.
      const double ns = run.GetAdjustedCPUTime() * NanosecondsPer(run.time_unit);
      nanoseconds_[name] = ns;
      PrintFigure("codec." + name, ns, "ns");
      const auto rate = run.counters.find("bytes_per_second");
      if (rate != run.counters.end())
        PrintFigure("codec." + name + ".rate", rate->second.value / 1e6, "MB/s");
    }
  }

  void Finalize() override {
    const auto baseline = nanoseconds_.find("BaselineHash");
    if (baseline == nanoseconds_.end() || baseline->second <= 0) return;
    for (const auto& [name, ns] : nanoseconds_) {
      if (name != baseline->first)
        PrintFigure("codec." + name + ".vs_hash", ns / baseline->second, "x");
    }
  }

 private:
  static double NanosecondsPer(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }
  std::map<std::string, double> nanoseconds_;
};

// Checks that the inputs are what the decoders expect, so that a benchmark never times the
// early exit of a reply the decoder does not recognise.
bool InputsDecode() {
  const CodecInputs& in = Inputs();
  bool ok = true;
  const auto check = [&ok](bool good, const char* what) {
    if (!good) {
      PrintNote(std::string("codec input not decoded as expected: ") + what);
      ok = false;
    }
  };
  check(in.systemReply.size() == kReplySize &&
            gw::DecodeSystemReply(in.systemReply).pollingInterval.has_value(),
        "system reply");
  check(in.channelReply.size() == kReplySize &&
            gw::DecodeChannelReply(in.channelReply, 0).workingMode.has_value(),
        "channel reply (custom meter)");
  check(in.identityReply.size() == kReplySize &&
            hart::DecodeIdentityReply(in.identityReply).deviceId.has_value(),
        "HART command 0 reply");
  check(in.variablesReply.size() == kReplySize &&
            hart::DecodeDynamicVariablesReply(in.variablesReply, '.')
                .variables[3]
                .valueText.has_value(),
        "HART command 3 reply");
  check(HexTextToBytes(in.hexText, kReplySize).bytes == in.bytes, "hex text");
  return ok;
}

}  // namespace
}  // namespace kv::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!kv::bench::InputsDecode()) return 1;
  kv::bench::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
