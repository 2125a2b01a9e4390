// The eight field instruments behind the channels, as commissioned on the simulated plant: what
// each measures and how its values move (process_values.*), and what it says about itself in
// the HART universal commands (universal_replies.*).
#pragma once
#include <cstdint>

namespace kv::sim {

// HART engineering-unit codes used by the instruments.
enum Unit : std::uint8_t {
  kBar = 7,
  kMillibar = 8,
  kPascal = 11,
  kKiloPascal = 12,
  kLitrePerMinute = 17,
  kCubicMetrePerHour = 19,
  kMetrePerSecond = 21,
  kDegreeCelsius = 32,
  kKelvin = 35,
  kMilliampere = 39,
  kCubicMetre = 43,
  kMetre = 45,
  kPercent = 57,
  kKilogramPerMinute = 74,
  kGramPerCubicCentimetre = 91,
  kMegaPascal = 237,
  kUnitNotUsed = 250,
};

// A secondary or tertiary variable wandering around its middle.
struct Wave {
  std::uint8_t unit;
  double middle;
  double amplitude;
  double periodSeconds;
};

struct CalendarDate {
  std::uint8_t day, month;
  int year;
};

// Command 14: the sensor's own limits, in the primary variable's unit.
struct Transducer {
  std::uint32_t serialNumber;  // 24 bits
  double lowerLimit, upperLimit, minimumSpan;
};

struct Instrument {
  // The primary variable sweeps 10..90 % of its range, the secondary and tertiary variables
  // wander around their middle, the fourth is the primary's percent of range.
  std::uint8_t pvUnit;
  double rangeLow, rangeHigh, pvPeriodSeconds;
  Wave sv, tv;
  // What the instrument says about itself.
  int hartRevision;             // 5 or 7
  const char* tag;              // packed ASCII, 8 characters
  const char* descriptor;       // packed ASCII, 16 characters
  CalendarDate date;            // of the last configuration
  const char* message;          // packed ASCII, 32 characters
  const char* longTag;          // Latin-1 (written here in UTF-8), 32 characters; HART 7 only
  std::uint8_t alarmSelection;  // 0 high, 1 low
  double dampingSeconds;
  Transducer transducer;
  std::uint32_t finalAssemblyNumber;  // 24 bits
};

// The instrument on `channel` (0-based; wraps around past the eighth). What a master may
// change in it starts here and lives on in its InstrumentState (sim/instrument_state.h).
const Instrument& InstrumentOn(int channel);

// The channel whose instrument fails under "--fault malfunction": TT-103.
constexpr int kMalfunctionChannel = 2;

// The channel whose instrument is write-protected under "--fault write-protect": LT-108.
constexpr int kWriteProtectChannel = 7;

// The channel whose instrument is set to multidrop under "--fault multidrop": FT-105, at this
// polling address, its loop current parked at 4 mA.
constexpr int kMultidropChannel = 4;
constexpr std::uint8_t kMultidropPollingAddress = 3;
constexpr double kMultidropCurrent = 4;  // mA

}  // namespace kv::sim
