// Handlers of the transparent-mode page: HART command 0, command 3 and the hand-typed frame,
// and the two decoders of the instrument's replies.
#include <optional>

#include "app/form.h"
#include "codec/hex_text_parser.h"
#include "hart/hart_frames.h"
#include "hart/hart_reply.h"

namespace {

// The first item of ComboBox42, "Master Mode", is the primary master; anything else, a typed
// text with no selection included, is the secondary master.
bool PrimaryMaster(const VclComboBox* mode) { return mode->ItemIndex() == 0; }

constexpr std::size_t kManualFrameCap = 15;

// The preamble setting of Edit9; a value the frame cannot hold is refused with a message
// before anything is built.
std::optional<std::int32_t> PreambleSetting(TForm1& form) {
  const std::int32_t n = form.IntOf(form.Edit9->text());
  if (!kv::hart::PreambleSettingFits(n)) {
    form.ShowMessage(QString::fromStdString(kv::hart::PreambleSettingMessage()));
    return std::nullopt;
  }
  return n;
}

// HART requests keep whatever time-out interval the last other request left; their frames hold
// raw bytes and are shown as hex text.
CommandOptions HartRequest(kv::RequestKind kind) {
  return {.request = kind, .shown = CommandOptions::Shown::AsHex, .setsTimeoutInterval = false};
}

}  // namespace

void TForm1::Button7Click() {
  RunCommand(
      [this]() -> std::optional<std::string> {
        for (QLineEdit* field : {Edit28, Edit29, Edit31, Edit32}) field->clear();
        const std::optional<std::int32_t> n = PreambleSetting(*this);
        if (!n) return std::nullopt;
        return kv::hart::Command0Frame(*n, PrimaryMaster(ComboBox42));
      },
      HartRequest(kv::RequestKind::HartCommand0));
}

void TForm1::Button16Click() {
  RunCommand(
      [this]() -> std::optional<std::string> {
        // The unit selectors keep their selection until a reply names the units.
        for (QLineEdit* field : {Edit25, Edit26, Edit27, Edit30}) field->clear();
        const std::optional<std::int32_t> n = PreambleSetting(*this);
        if (!n) return std::nullopt;
        return kv::hart::Command3Frame(*n, PrimaryMaster(ComboBox42), HartIdentity);
      },
      HartRequest(kv::RequestKind::HartCommand3));
}

void TForm1::Button20Click() {
  RunCommand(
      [this]() -> std::optional<std::string> {
        const kv::HexTextResult body = kv::HexTextToBytes(Bytes(Edit10->text()), kManualFrameCap);
        if (body.error != kv::HexTextError::None) {
          ShowMessage(kv::HexTextMessage(body.error));
          return std::nullopt;
        }
        const std::optional<std::int32_t> n = PreambleSetting(*this);
        if (!n) return std::nullopt;
        return kv::hart::ManualFrame(*n, body.bytes);
      },
      HartRequest(kv::RequestKind::HartManual));
}

void TForm1::DecodeIdentityReply() {
  clearPendingRequest("HART command 0 reply decoded");
  Timer3.stop();
  const kv::hart::IdentityReply reply = kv::hart::DecodeIdentityReply(Request.received());
  if (!reply.found) {
    for (QLineEdit* field : {Edit28, Edit29, Edit31, Edit32}) field->clear();
    return;
  }
  // A field whose bytes did not arrive stays empty and leaves its part of the identity as it was.
  const auto show = [](QLineEdit* field, const std::optional<std::uint8_t>& value,
                       std::uint8_t& stored) {
    if (!value) {
      field->clear();
      return;
    }
    stored = *value;
    field->setText(QString::number(*value));
  };
  show(Edit28, reply.manufacturerId, HartIdentity.manufacturerId);
  show(Edit29, reply.deviceType, HartIdentity.deviceType);
  show(Edit31, reply.preambleCount, HartIdentity.preambleCount);
  if (reply.deviceId) {
    HartIdentity.deviceId = *reply.deviceId;
    Edit32->setText(QString::fromStdString(kv::hart::DeviceIdText(*reply.deviceId)));
  } else {
    Edit32->clear();
  }
}

void TForm1::DecodeDynamicVariablesReply() {
  clearPendingRequest("HART command 3 reply decoded");
  Timer3.stop();
  const kv::hart::DynamicVariablesReply reply =
      kv::hart::DecodeDynamicVariablesReply(Request.received(), DecimalSeparator());
  if (!reply.found) return;  // the request already emptied the values
  QLineEdit* const values[] = {Edit25, Edit26, Edit27, Edit30};
  VclComboBox* const units[] = {ComboBox3, ComboBox31, ComboBox32, ComboBox33};
  for (std::size_t i = 0; i < reply.variables.size(); ++i) {
    const kv::hart::DynamicVariable& variable = reply.variables[i];
    if (variable.valueText) values[i]->setText(QString::fromStdString(*variable.valueText));
    if (variable.unitItem) units[i]->SetItemIndex(*variable.unitItem);
  }
}
