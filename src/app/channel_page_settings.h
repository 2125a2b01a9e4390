// The formats and coefficients that the "MODBUS Parameter Configuration" page shows for the
// channel selected in ComboBox41: the current in FAMOUT1 without a coefficient, variables 1-4
// in FAMOUT3..9 with XISHU1..4. A format list without a selection gives no format.
#pragma once
#include "modbus/register_values.h"

class TForm1;

kv::modbus::ChannelSettings ChannelPageSettings(const TForm1& form);
