// The reply decoders of the universal command table, one a command. Each reads the data
// through DataFields, which names the fields and what is missing.
#pragma once
#include "hart/data_fields.h"
#include "hart/universal_values.h"

namespace kv::hart {

// Process values: process_value_decoders.cpp
UniversalValues DecodePrimaryVariable(DataFields& data);        // 1
UniversalValues DecodeLoopCurrentAndPercent(DataFields& data);  // 2
UniversalValues DecodeDynamicVariables(DataFields& data);       // 3
UniversalValues DecodeDeviceVariables(DataFields& data);        // 9

// The device's settings and texts: device_info_decoders.cpp
UniversalValues DecodeLoopConfiguration(DataFields& data);        // 7
UniversalValues DecodeVariableClassifications(DataFields& data);  // 8
UniversalValues DecodeMessage(DataFields& data);                  // 12, 17
UniversalValues DecodeTagDescriptorDate(DataFields& data);        // 13, 18
UniversalValues DecodeTransducerInformation(DataFields& data);    // 14
UniversalValues DecodeDeviceInformation(DataFields& data);        // 15
UniversalValues DecodeFinalAssemblyNumber(DataFields& data);      // 16, 19
UniversalValues DecodeLongTag(DataFields& data);                  // 20, 22

// The writes' echoes: write_reply_decoders.cpp
UniversalValues DecodeDampingValue(DataFields& data);                // 34
UniversalValues DecodeRangeValues(DataFields& data);                 // 35
UniversalValues DecodeConfigurationChangeCounter(DataFields& data);  // 38
UniversalValues DecodeFixedCurrent(DataFields& data);                // 40
UniversalValues DecodePvUnits(DataFields& data);                     // 44

// additional_status_decoder.cpp
UniversalValues DecodeAdditionalStatus(DataFields& data);  // 48

}  // namespace kv::hart
