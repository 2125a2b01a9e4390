// The fields as a technician types them: what is taken, what is refused before anything is sent
// (each refusal naming its field), and what the instrument will store.
#include "jobs/configure_fields.h"

#include <gtest/gtest.h>

namespace kv::jobs {
namespace {

using F = ConfigureField;

struct Typed {
  const char* name;
  const char* text;
  const char* shown;    // FieldText afterwards; "" when refused while parsing
  const char* refusal;  // the first words of the parse's or CheckTarget's refusal; "" when none
};

TEST(ConfigureFields, TypedValuesAreTakenOrRefusedInWordsThatNameTheField) {
  const Typed cases[] = {
      {"tag", "pt-101", "PT-101", ""},
      {"tag", "PT-1010X", "PT-1010X", ""},
      {"tag", "PT-10101X", "PT-10101X", "Tag: "},  // 9 characters
      {"tag", "PT~101", nullptr, "Tag: "},        // not in packed ASCII
      {"descriptor", "FEED PRESSURE", "FEED PRESSURE", ""},
      {"descriptor", "FEED PRESSURE LINE 2", "FEED PRESSURE LINE 2", "Descriptor: "},
      {"message", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", nullptr, "Message: "},  // 33
      {"long-tag", "FT-106 cooling water, Ø 50 mm", "FT-106 cooling water, Ø 50 mm", ""},
      {"long-tag", "FT-106 €", "FT-106 €", "Long tag: "},
      {"date", "2026-12-14", "2026-12-14", ""},
      {"date", "2026-02-30", "2026-02-30", "Date: "},
      {"date", "2156-01-01", "2156-01-01", "Date: "},  // past 1900 + 255
      {"date", "14.12.2026", "", "Date: YYYY-MM-DD"},
      {"final-assembly", "100101", "100101", ""},
      {"final-assembly", "16777216", "16777216", "Final assembly number: "},
      {"final-assembly", "-1", "", "Final assembly number: a whole number"},
      {"units", "bar", "bar", ""},
      {"units", "degC", "℃", ""},
      {"units", "furlong", "", "PV units: no unit is named"},
      {"range", "0:16", "0 to 16", ""},
      {"range", "-1.5:1e3", "-1.5 to 1000", ""},
      {"range", "4:4", "4 to 4", "Upper range value: "},
      {"range", "0:inf", nullptr, "Upper range value: "},
      {"range", "16", "", "Range: LOWER:UPPER"},
      {"damping", "0.5", "0.5 s", ""},
      {"damping", "-0.1", "-0.1 s", "Damping: "},
      {"damping", "nan", nullptr, "Damping: "},
      {"damping", "fast", "", "Damping: seconds"},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    const auto field = ConfigureFieldNamed(c.name);
    ASSERT_TRUE(field);
    InstrumentTarget target;
    const auto refusal = SetFieldFromText(target, *field, c.text);
    const std::vector<std::string> checks = CheckTarget(target);
    const std::string words = refusal ? *refusal : checks.empty() ? "" : checks.front();
    EXPECT_EQ(words.substr(0, std::string(c.refusal).size()), c.refusal) << words;
    if (std::string(c.refusal).empty()) {
      EXPECT_EQ(words, "");
    }
    if (c.shown) {
      EXPECT_EQ(FieldText(target, *field).value_or(""), c.shown);
    }
  }
  EXPECT_FALSE(ConfigureFieldNamed("colour"));
}

TEST(ConfigureFields, LowerCaseIsShownAsTheCapitalsStoredAndComparesAsThem) {
  InstrumentTarget typed;
  SetFieldFromText(typed, F::Tag, "pt-101");
  SetFieldFromText(typed, F::Descriptor, "FEED");
  EXPECT_EQ(StoredAsNotes(typed),
            std::vector<std::string>{"Tag: \"pt-101\" is stored as \"PT-101\""});
  InstrumentTarget stored;
  stored.settings.tag = "PT-101  ";
  EXPECT_TRUE(SameAsStored(typed, stored, F::Tag));
  EXPECT_FALSE(SameAsStored(typed, stored, F::Descriptor));  // not known: not the same

  // A range is the same only in the same units.
  InstrumentTarget kpa, bar;
  kpa.settings.range = bar.settings.range = PvRange{0, 16};
  kpa.settings.pvUnits = 12;
  bar.settings.pvUnits = 7;
  EXPECT_FALSE(SameAsStored(kpa, bar, F::Range));
  bar.settings.pvUnits = 12;
  EXPECT_TRUE(SameAsStored(kpa, bar, F::Range));
}

}  // namespace
}  // namespace kv::jobs
