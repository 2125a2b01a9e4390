// Rules that the universal command table keeps on any reply data: a command without a row
// decodes to nothing; a field is named once; the decimal separator changes no name; data cut
// short gives the leading fields of the whole and no others; a reply built around the data and
// checked as it arrived gives the same decode; and the text fields go both ways unchanged.
#pragma once
#include <string_view>

#include "checks/violations.h"

namespace kv::fuzz {

// Decodes `data` as the reply data of `command`, whole and cut after every length, each in a
// buffer of exactly its size.
Violations CheckUniversalDecode(int command, std::string_view data);

// The request and the reply of `command` with `data` built, then read back: the reply through
// CheckHartReply as the Commissioning page reads it.
Violations CheckUniversalFrames(int command, std::string_view data);

// Packed ASCII and Latin-1 on any bytes: unpacked and packed again (or widened to UTF-8 and
// narrowed again) they are the same bytes; any text packs into the 64 characters.
Violations CheckHartTextFields(std::string_view bytes);

}  // namespace kv::fuzz
