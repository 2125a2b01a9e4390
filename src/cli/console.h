// Where kv730r-cli writes: results on standard output; errors, notes and (with --verbose) the
// traffic on standard error, one line each, behind the program's name.
#pragma once
#include <string>
#include <string_view>

namespace kv::cli {

class Console {
 public:
  explicit Console(bool verbose) : verbose_(verbose) {}

  void out(std::string_view line) const;     // a line of the result
  void write(std::string_view bytes) const;  // the result as it is (a file's text)
  void error(std::string_view line) const;   // "kv730r-cli: <line>"
  void note(std::string_view line) const;    // "kv730r-cli: note: <line>"
  void trace(std::string_view line) const;   // only with --verbose
  bool verbose() const { return verbose_; }

 private:
  bool verbose_;
};

}  // namespace kv::cli
