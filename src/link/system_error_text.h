// Windows' own words for a system error code, for the traffic log and the command-line tool.
#pragma once
#include <string>

namespace kv {

// "The request is not supported. (error 50)": the system's message in UTF-8, then the code.
std::string SystemErrorText(unsigned long code);

}  // namespace kv
