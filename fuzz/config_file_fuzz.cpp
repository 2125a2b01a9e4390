// The configuration file loader on any text: it either gives a value, which writes and loads
// again to the same value, or an error that names what is wrong; never both, never neither.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "checks/fuzz_inputs.h"
#include "checks/violations.h"
#include "config/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  using kv::config::LoadConfigFile;
  const std::string_view input = AsText(data, size);
  const QByteArray text(input.data(), static_cast<qsizetype>(input.size()));
  const kv::config::LoadResult loaded = LoadConfigFile(text);

  Violations v;
  Expect(v, loaded.file.has_value() == loaded.error.isEmpty(),
         "a load gives a value and no error, or an error and no value");
  // "path: what is wrong", or the two messages of a text that is no JSON object.
  Expect(v,
         loaded.file || loaded.error.contains(QStringLiteral(": ")) ||
             loaded.error == QStringLiteral("not a JSON object"),
         "error without a setting: " + loaded.error.toStdString());
  if (loaded.file) {
    const kv::config::LoadResult again = LoadConfigFile(kv::config::WriteConfigFile(*loaded.file));
    Expect(v, again.file.has_value(),
           "what was loaded does not load again: " + again.error.toStdString());
    Expect(v, again.file && *again.file == *loaded.file, "what was loaded loads again otherwise");
  }
  AbortOn(v, "LoadConfigFile", input);
  return 0;
}
