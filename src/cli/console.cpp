#include "cli/console.h"

#include <cstdio>

namespace kv::cli {
namespace {

void Put(std::FILE* stream, std::string_view prefix, std::string_view line) {
  std::fwrite(prefix.data(), 1, prefix.size(), stream);
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

void Console::out(std::string_view line) const { Put(stdout, {}, line); }

void Console::write(std::string_view bytes) const {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void Console::error(std::string_view line) const { Put(stderr, "kv730r-cli: ", line); }

void Console::note(std::string_view line) const { Put(stderr, "kv730r-cli: note: ", line); }

void Console::trace(std::string_view line) const {
  if (verbose_) Put(stderr, "kv730r-cli: ", line);
}

}  // namespace kv::cli
