// A frame in words for the traffic log, asked of each protocol in turn: the gateway's command
// language, then MODBUS, then HART. The logging links are given this; they know no protocol.
#pragma once
#include <string>
#include <string_view>

// The first protocol's words for the frame; "unrecognised frame" when none knows it.
std::string DescribeFrame(std::string_view frame);
