#include "cli/console.h"

#include <cstdio>

namespace kv::cli {
namespace {

// fwrite may not be given the null pointer of an empty view, even for no bytes.
void Write(std::FILE* stream, std::string_view bytes) {
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

void Put(std::FILE* stream, std::string_view prefix, std::string_view line) {
  Write(stream, prefix);
  Write(stream, line);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

void Console::out(std::string_view line) const { Put(stdout, {}, line); }

void Console::write(std::string_view bytes) const {
  Write(stdout, bytes);
  std::fflush(stdout);
}

void Console::error(std::string_view line) const { Put(stderr, "kv730r-cli: ", line); }

void Console::note(std::string_view line) const { Put(stderr, "kv730r-cli: note: ", line); }

void Console::trace(std::string_view line) const {
  if (verbose_) Put(stderr, "kv730r-cli: ", line);
}

}  // namespace kv::cli
