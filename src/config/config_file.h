// The file of a gateway's configuration: JSON, versioned ("format": "kv730r-gateway",
// "version": 3), with the gateway's own names and values rather than list indexes, and when and
// from which link it was read. Every setting stands in the file; null marks it unknown.
//
//   {
//     "format": "kv730r-gateway", "version": 3,
//     "readAt": "2024-05-01T10:20:30Z", "link": "tcp 127.0.0.1:7000", "gatewayVersion": "1.0",
//     "system": {"workingMode": "MODBUS_RTU Mode", "slaveAddress": 1, "pollingInterval": 50,
//                "rs485BaudRate": 19200, "rs485Parity": "Odd"},
//     "channels": [ {"enable": true, "readMode": "first", "instrumentType": "2)KROHEN_HIFC070",
//                    "preambleLength": 5, "bufferClearTime": 10,
//                    "dataFormats": {"current": "0 IEE754 (FF4 FF3 FF2 FF1)", ...,
//                                    "variable4": "3 Uint32 (FF2 FF1 FF4 FF3)"},
//                    "coefficients": {"variable1": "1.000", ..., "variable4": "1.000"},
//                    "customMeter": null, "instrument": {"tag": "PT-101", ...}},
//                  ... eight in all ]
//   }
//
// A custom meter's "customMeter" holds "addressBits", "parsing" ("variable1".."variable4", each
// with "command", "startAddress" and "dataLength") and "readCommand1" and "readCommand2" (each
// with "enable" and "bytes" as hex text "01 03 00"). The names of settings and list items are
// those of gateway/config_layout.h and gateway/setting_lists.h. QJsonDocument writes the names of
// an object in alphabetical order; a load takes them in any order.
//
// A channel may also hold an "instrument" section: the settings of the HART instrument behind it
// (tag, descriptor, message, long tag, final assembly number, PV units, range, damping), each
// field left out when not set; config/instrument_section.h shows it. A channel without one has
// no instrument settings to compare or write, as before the sections came with version 3.
//
// Version 2 has no instrument sections. Version 1 differs in one thing more: a data format stands
// as its index in the list ("variable4": 3). Every version from kFirstVersion loads; a file is
// written in the newest.
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "gateway/gateway_config.h"
#include "jobs/instrument_settings.h"

namespace kv::config {

inline constexpr const char* kFormatName = "kv730r-gateway";
inline constexpr int kFormatVersion = 3;      // the version written
inline constexpr int kFirstVersion = 1;       // the first that loads
inline constexpr int kInstrumentVersion = 3;  // the first with instrument sections

struct ConfigFile {
  gw::GatewayConfig gateway;
  QDateTime readAt;  // when the gateway was read, kept to the second; invalid: not known
  QString link;      // from which link, in the reader's words; empty: not known
  // Each channel's instrument section; none where the channel has none.
  std::array<std::optional<jobs::InstrumentSettings>, gw::kChannelCount> instruments{};
  friend bool operator==(const ConfigFile&, const ConfigFile&) = default;
};

// The channels (0-based) that hold an instrument section.
std::vector<int> ChannelsWithInstruments(const ConfigFile& file);
// What the window's apply of the gateway's settings leaves out, in words: "the instrument
// sections (channels 1, 3) are not written here: ..."; empty when the file has no section.
std::string SectionsNotWrittenWords(const ConfigFile& file);

// Indented JSON. A list setting whose index lies outside its list is written as the bare index,
// which no load accepts.
QByteArray WriteConfigFile(const ConfigFile& file);

struct LoadResult {
  std::optional<ConfigFile> file;  // empty unless the whole text is a valid file
  // Why not: the setting in words, its path in the file and what is wrong with it,
  // "channel 4, Format Variable 2 (channels[3].dataFormats.variable2): \"7\" is not one of ...".
  QString error;
};

// Validates everything: any setting missing, of the wrong kind, outside its list or range, any
// name that is no setting, gives an error and no file.
LoadResult LoadConfigFile(const QByteArray& json);

// The same through a file on disk; an error names the path when the file cannot be read or
// written. Saving replaces the file only once the whole text is written.
LoadResult ReadConfigFile(const QString& path);
QString SaveConfigFile(const QString& path, const ConfigFile& file);  // empty when saved

}  // namespace kv::config
