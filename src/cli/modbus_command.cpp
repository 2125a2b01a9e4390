// modbus: one read of holding registers, each pair shown as its channel's format makes it.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "gateway/setting_words.h"
#include "jobs/register_meaning.h"

namespace kv::cli {
namespace {

// Comma-joined channel names; empty when no channel is given.
std::string Channels(const std::vector<int>& channels) {
  std::string text;
  for (int c : channels) {
    if (!text.empty()) text += ", ";
    text += gw::ChannelWords(static_cast<std::size_t>(c));
  }
  return text;
}

// Columns padded to their widest cell, two blanks apart.
void PrintTable(const std::vector<std::vector<std::string>>& rows, const Console& console) {
  // The widths grow to the longest row, since rows differ in length: Row gives only two cells for
  // a register outside a pair.
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      std::string cell = row[c];
      // Every cell but a row's last is padded to its column's width plus two blanks: in a column 8
      // wide, "40001" becomes 10 characters.
      if (c + 1 < row.size()) cell.resize(widths[c] + 2, ' ');
      line += cell;
    }
    // Trailing blanks are cut; an all-blank line becomes empty, since npos + 1 wraps to 0.
    line.erase(line.find_last_not_of(' ') + 1);
    console.out(line);
  }
}

// A register outside a pair gets only its number and raw hex; a pair adds six meaning columns,
// with "-" for an empty field or a missing channel.
std::vector<std::string> Row(const jobs::RegisterLine& line) {
  std::vector<std::string> row = {std::to_string(line.row.number), line.row.rawHex};
  if (!line.row.pair) return row;
  const modbus::PairValues& pair = *line.row.pair;
  row.push_back(line.channel ? gw::ChannelWords(static_cast<std::size_t>(*line.channel)) : "-");
  row.push_back(modbus::ValueName(pair.valueIndex));
  row.push_back(pair.formatName.empty() ? "format unknown" : pair.formatName);
  row.push_back(pair.value.empty() ? "-" : pair.value);
  row.push_back(pair.coefficient.empty() ? "-" : pair.coefficient);
  row.push_back(pair.unscaled.empty() ? "-" : pair.unscaled);
  return row;
}

}  // namespace

int RunModbus(const CliOptions& options, const Console& console) {
  jobs::ModbusRead request = options.modbus;
  // The channels whose registers fall within the requested range.
  const std::vector<int> channels = jobs::ChannelsOfRegisters(request.start, request.count);
  gw::GatewayConfig meaning;
  std::string source = "no channel's registers were read";
  // With a file, the channels' formats come from it, and the gateway is not queried for them.
  if (!options.config.isEmpty()) {
    const auto file = LoadFile(options.config, console);
    if (!file) return kUsage;
    meaning = file->gateway;
    source = "from " + options.config.toStdString();
    // The file of a gateway knows the address it answers at.
    if (!options.slaveGiven && meaning.system.slaveAddress)
      request.slave = *meaning.system.slaveAddress;
  }
  LinkSession session(console);
  if (const auto error = session.open(options.link)) {
    console.error(*error);
    return kLinkUnavailable;
  }
  // The gateway is queried only when no file was given and the range covers some channel.
  const bool query = options.config.isEmpty() && !channels.empty();
  // One deadline serves both jobs: one exchange per channel query plus one for the MODBUS read,
  // e.g. 3 channels give DeadlineFor(4, 0) and no query gives DeadlineFor(1, 0); the read gets
  // only what the query left.
  const QDeadlineTimer deadline =
      DeadlineFor((query ? static_cast<int>(channels.size()) : 0) + 1, 0);
  if (query) {
    std::optional<jobs::ReadResult> read;
    session.run(jobs::ChannelsReadJob(session.kind(), channels, nullptr,
                                      [&read](const jobs::ReadResult& r) { read = r; }),
                deadline);
    if (!read || !read->status.done()) {
      console.error("reading the channels' formats: " +
                    (read ? read->status.words : std::string("the read did not start")));
      return read ? ExitCodeOf(read->status) : kNoAnswer;
    }
    meaning = read->config;
    source = "from the gateway's channel queries";
  }

  std::optional<jobs::ModbusReadResult> result;
  session.run(jobs::ModbusReadJob(session.kind(), request, Transactions(),
                                  [&result](const jobs::ModbusReadResult& r) { result = r; }),
              deadline);
  if (!result) {
    console.error("the MODBUS read did not start");
    return kNoAnswer;
  }
  if (!result->status.done()) {
    std::string words = result->status.words;
    // The hint about the gateway's mode is added only when nothing answered.
    if (result->status.kind == jobs::JobStatus::Kind::NoAnswer)
      words += "; the gateway answers MODBUS in \"MODBUS_RTU Mode\" only";
    console.error(words);
    return ExitCodeOf(result->status);
  }

  // The header comes from the request as it was sent, so it shows the unit and transaction
  // actually used; the start is shown offset by kFirstRegisterNumber.
  const modbus::ReadRequest& sent = result->request;
  std::string header = sent.transport == modbus::Transport::Rtu
                           ? "MODBUS RTU, slave " + std::to_string(sent.unit)
                           : "MODBUS TCP, unit " + std::to_string(sent.unit) + ", transaction " +
                                 std::to_string(sent.transaction);
  header += ": " + std::to_string(sent.quantity) + " registers from " +
            std::to_string(modbus::kFirstRegisterNumber + sent.start) + " (" +
            result->reply->framing + ")";
  console.out(header);
  if (!channels.empty()) {
    console.out("formats and coefficients of " + Channels(channels) + " " + source);
  }
  // The heading row also counts toward the column widths.
  std::vector<std::vector<std::string>> rows = {
      {"register", "raw", "channel", "value of", "format", "value", "coefficient", "unscaled"}};
  for (const jobs::RegisterLine& line :
       jobs::RegisterLines(result->reply->start, result->reply->registers, meaning)) {
    rows.push_back(Row(line));
  }
  PrintTable(rows, console);
  return kSuccess;
}

}  // namespace kv::cli
