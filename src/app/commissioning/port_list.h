// The serial devices found on this machine, listed after the port list's fixed names.
#pragma once
#include <vector>

#include "app/widgets/vcl_combo_box.h"
#include "link/port_discovery.h"

// Number of fixed names ("COM1".."COM12") at the top of the list; they never change.
constexpr int kFixedPortItems = 12;

// Replaces the items after the fixed names with `found` (see DiscoveredPortItems), each with
// its description as tooltip; a fixed name that was found (Windows' "COM4") gets its
// description as tooltip too. The selected item stays selected while it is listed; a typed or
// vanished name stays as the list's text. No change handler runs.
void RefreshPortList(VclComboBox* box, const std::vector<kv::SerialPortEntry>& found);
