// The known replies: the hand-written seeds ("seed-*") of the reply harnesses' corpora,
// each read through its harness's input layout.
#pragma once
#include <string>
#include <vector>

namespace kv::sweep {

struct SeedReply {
  std::string name;   // "<harness>/<file>"
  std::string reply;  // the bytes the harness decodes as the reply
};

// The harnesses whose seeds are replies.
const std::vector<std::string>& ReplyHarnesses();

// All seeds of one harness, sorted by file name; empty when the folder is missing.
std::vector<SeedReply> LoadSeedReplies(const std::string& harness);

std::vector<SeedReply> LoadAllSeedReplies();

}  // namespace kv::sweep
