/*
 * Loads the hand-written seed inputs of each reply harness from its folder under KV_CORPUS_DIR,
 * keeps only the bytes the harness decodes as its reply, and sorts them by name;
 * LoadAllSeedReplies joins the harnesses in ReplyHarnesses order.
 */
#include "seed_replies.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "checks/fuzz_inputs.h"

namespace kv::sweep {

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string_view ReplyPart(const std::string& harness, std::string_view input) {
  if (harness == "system_reply") return fuzz::SplitPatternAndReply(input).reply;
  if (harness == "channel_reply") return fuzz::SplitTypedReply(input).reply;
  return input;
}

}  // namespace

const std::vector<std::string>& ReplyHarnesses() {
  static const std::vector<std::string> harnesses = {"system_reply", "channel_reply",
                                                     "hart_identity", "hart_dynamic"};
  return harnesses;
}

std::vector<SeedReply> LoadSeedReplies(const std::string& harness) {
  std::vector<SeedReply> seeds;
  const fs::path folder = fs::path(KV_CORPUS_DIR) / harness;
  std::error_code error;
  // Passing error_code keeps a missing folder from throwing.
  if (!fs::is_directory(folder, error)) return seeds;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    // rfind from position 0 matches only a "seed-" prefix.
    if (!entry.is_regular_file() || file.rfind("seed-", 0) != 0) continue;
    const std::string input = ReadFile(entry.path());
    // ReplyPart returns a view into `input`, so it is copied here before `input` goes out of
    // scope.
    seeds.push_back({harness + "/" + file, std::string(ReplyPart(harness, input))});
  }
  // Directory order is unspecified, so sorting keeps test names and order the same on every run.
  std::sort(seeds.begin(), seeds.end(),
            [](const SeedReply& a, const SeedReply& b) { return a.name < b.name; });
  return seeds;
}

std::vector<SeedReply> LoadAllSeedReplies() {
  std::vector<SeedReply> all;
  for (const std::string& harness : ReplyHarnesses()) {
    const auto seeds = LoadSeedReplies(harness);
    all.insert(all.end(), seeds.begin(), seeds.end());
  }
  return all;
}

}  // namespace kv::sweep
