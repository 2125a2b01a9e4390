// Windows' own words for a system error code, for the traffic log and the command-line tool.
#pragma once
#include <string>

namespace kv {

// "The request is not supported.": the system's message in UTF-8; empty when it has none.
std::string SystemErrorWords(unsigned long code);
// "The request is not supported. (error 50)": the message, then the code.
std::string SystemErrorText(unsigned long code);

}  // namespace kv
