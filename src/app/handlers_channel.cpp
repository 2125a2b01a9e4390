// Handlers of the channel commands ("MODBUS Parameter Configuration" page and the
// transparent-mode channel), the custom-meter group, the coefficient key filter and the decoder
// of the channel query's reply.
#include <array>
#include <optional>

#include "app/form.h"
#include "codec/hex_text_parser.h"
#include "codec/integer_text.h"
#include "gateway/channel_frames.h"
#include "gateway/channel_reply.h"
#include "gateway/setting_lists.h"
#include "link/errors.h"

namespace {

constexpr int kCoefficientKeyLimit = 4;  // more characters than this take no further key
constexpr char16_t kBackspace = 8;

// The first register of each value pair of channel index i: 400<i>1, 400<i>3, ... 400<i>9.
void ShowRegisters(TForm1& form, int channel) {
  const QString prefix = "400" + QString::number(channel);
  form.Label19->setText(prefix + "1");
  form.Label24->setText(prefix + "3");
  form.Label27->setText(prefix + "5");
  form.Label28->setText(prefix + "7");
  form.Label29->setText(prefix + "9");
}

// Start-address edits, command lists and length lists of the four parsing rows.
struct ParsingRowControls {
  VclComboBox* command;
  QLineEdit* startAddress;
  VclComboBox* length;
};

std::array<ParsingRowControls, 4> ParsingRows(const TForm1& form) {
  return {{{form.RADCOM1, form.READADR1, form.READLG1},
           {form.RADCOM3, form.READADR3, form.READLG3},
           {form.RADCOM5, form.READADR5, form.READLG5},
           {form.RADCOM7, form.READADR7, form.READLG7}}};
}

// Empties the custom read commands and the parsing rows, but not the address bits.
void ClearCustomCommandsAndRows(TForm1& form) {
  form.Edit4->clear();
  form.Edit5->clear();
  for (const ParsingRowControls& row : ParsingRows(form)) {
    row.command->SetItemIndex(-1);
    row.startAddress->clear();
    row.length->SetItemIndex(-1);
  }
  form.ComboBox28->SetItemIndex(-1);
  form.ComboBox29->SetItemIndex(-1);
}

// The coefficient edits accept digits, '.', '-' and backspace; at most five typed characters.
void FilterCoefficientKey(const QLineEdit& edit, QChar& key) {
  const char16_t c = key.unicode();
  const bool accepted = (c >= u'0' && c <= u'9') || c == kBackspace || c == u'.' || c == u'-';
  if (!accepted || (c != kBackspace && edit.text().size() > kCoefficientKeyLimit)) key = QChar();
}

// The custom read command `number` (1 or 2) from its enable list and hex text edit.
void SendCustomCommand(TForm1& form, int number, const VclComboBox& enable,
                       const QLineEdit& hexText) {
  const auto build = [&]() -> std::optional<std::string> {
    const kv::HexTextResult parsed =
        kv::HexTextToBytes(TForm1::Bytes(hexText.text()), kv::gw::kMaxCommandBytes);
    if (parsed.error != kv::HexTextError::None) {
      form.ShowMessage(kv::HexTextMessage(parsed.error));
      return std::nullopt;
    }
    return kv::gw::CustomCommandFrame(form.ComboBox41->ItemIndex(), number, enable.ItemIndex(),
                                      parsed.bytes);
  };
  // The frame holds raw bytes: it is shown as hex text.
  form.RunCommand(build,
                  {.request = kv::RequestKind::Setting, .shown = CommandOptions::Shown::AsHex});
}

}  // namespace

// ---- Channel selection ------------------------------------------------------------------------

void TForm1::ComboBox41Change() {
  // Only the serial link queries on a channel change; otherwise Button31 does.
  if (!SerialOpen) return;
  const int channel = ComboBox41->ItemIndex();
  ShowRegisters(*this, channel);
  // Point the MODBUS test at the channel's ten registers.
  Edit19->setText(QString::number(channel) + "0");
  Edit20->setText("10");

  // The channel's fields until its reply refills them; coefficients and address bits stay.
  for (VclComboBox* box : {ComboBox6, ComboBox17, ComboBox16, ComboBox34}) box->SetItemIndex(-1);
  Edit1->clear();
  for (VclComboBox* box : {FAMOUT1, FAMOUT3, FAMOUT5, FAMOUT7, FAMOUT9}) box->SetItemIndex(-1);
  GroupBox13->hide();  // a selection set here runs no ComboBox17Change
  ClearCustomCommandsAndRows(*this);

  // The system fields are not part of the channel reply; they stay empty until a system query.
  for (VclComboBox* box : {ComboBox7, ComboBox8, ComboBox9}) box->SetItemIndex(-1);
  Edit14->setText(QString());  // Edit14Change empties Edit18 as well
  Edit6->clear();

  // The serial port on purpose, whichever link ComboBox2 selects: the switch acts only while the
  // port is open (above), and its query goes where that check looked.
  RunCommand(
      [channel] { return kv::gw::ChannelQueryFrame(channel); },
      {.request = kv::RequestKind::ChannelQuery, .route = CommandOptions::Route::SerialPort});
}

void TForm1::ComboBox30Change() {
  const int channel = ComboBox30->ItemIndex();
  ComboBox41->SetItemIndex(channel);  // runs no ComboBox41Change: nothing is sent or reset
  if (channel >= 0 && channel < kv::gw::kChannelCount) ShowRegisters(*this, channel);
}

// ---- Channel commands -------------------------------------------------------------------------

void TForm1::Button31Click() {
  RunCommand([this] { return kv::gw::ChannelQueryFrame(ComboBox41->ItemIndex()); },
             {.request = kv::RequestKind::ChannelQuery});
}

void TForm1::Button10Click() {
  RunCommand([this] { return BasicSettingsFrameFromControls(); },
             {.request = kv::RequestKind::Setting});
}

std::string TForm1::BasicSettingsFrameFromControls() {
  kv::gw::BasicSettings settings;
  settings.channel = ComboBox41->ItemIndex();
  settings.enable = ComboBox6->ItemIndex();
  settings.readMode = ComboBox16->ItemIndex();
  settings.instrumentType = ComboBox17->ItemIndex();
  settings.preamble = ComboBox34->ItemIndex();
  settings.bufferClearTime = IntOf(Edit1->text());
  return kv::gw::BasicSettingsFrame(settings);
}

void TForm1::Button21Click() {
  // Left to right as the lists stand on the page: current, variables 1 to 4.
  RunCommand(
      [this] {
        return kv::gw::DataFormatsFrame(
            ComboBox41->ItemIndex(),
            {FAMOUT1->ItemIndex(), FAMOUT3->ItemIndex(), FAMOUT5->ItemIndex(), FAMOUT7->ItemIndex(),
             FAMOUT9->ItemIndex()});
      },
      {.request = kv::RequestKind::Setting});
}

// The coefficients go out as typed. On purpose no request and no time-out of their own: the answer
// is taken in under whatever request is pending (after a channel query, the channel decoder reads
// it).
void TForm1::Button15Click() {
  RunCommand(
      [this] {
        return kv::gw::CoefficientsFrame(ComboBox41->ItemIndex(),
                                         {Bytes(XISHU1->text()), Bytes(XISHU2->text()),
                                          Bytes(XISHU3->text()), Bytes(XISHU4->text())});
      },
      {.timeoutKindOnly = kv::Timeout::Link, .intoTxFrame = false});
}

void TForm1::Button12Click() {
  RunCommand([this] { return ParsingFormatFrameFromControls(); },
             {.request = kv::RequestKind::Setting});
}

std::string TForm1::ParsingFormatFrameFromControls() {
  const int channel = ComboBox41->ItemIndex();
  const int addressBits = ComboBox15->ItemIndex();
  // Row by row, so that a bad start address stops at its own row.
  std::array<kv::gw::ParsingRow, 4> rows;
  const auto controls = ParsingRows(*this);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].command = controls[i].command->ItemIndex();
    rows[i].startAddress = IntOf(controls[i].startAddress->text());
    rows[i].length = controls[i].length->ItemIndex();
  }
  return kv::gw::ParsingFormatFrame(channel, addressBits, rows);
}

void TForm1::Button17Click() { SendCustomCommand(*this, 1, *ComboBox28, *Edit4); }

void TForm1::Button18Click() { SendCustomCommand(*this, 2, *ComboBox29, *Edit5); }

void TForm1::Button5Click() {
  RunCommand([this] { return kv::gw::ChannelTestFrame(ComboBox41->ItemIndex()); },
             {.request = kv::RequestKind::Setting});
}

void TForm1::Button3Click() {
  RunCommand([this] { return kv::gw::TransparentChannelFrame(ComboBox30->ItemIndex()); },
             {.request = kv::RequestKind::Setting});
}

// ---- Controls without a frame -----------------------------------------------------------------

void TForm1::ComboBox17Change() {
  if (ComboBox17->ItemIndex() != 0) {
    GroupBox13->hide();
    return;
  }
  // A custom meter starts from an empty parsing group.
  GroupBox13->show();
  ClearCustomCommandsAndRows(*this);
  ComboBox15->SetItemIndex(-1);
}

void TForm1::XISHU1KeyPress(QChar& key) { FilterCoefficientKey(*XISHU1, key); }
void TForm1::XISHU2KeyPress(QChar& key) { FilterCoefficientKey(*XISHU2, key); }
void TForm1::XISHU3KeyPress(QChar& key) { FilterCoefficientKey(*XISHU3, key); }
void TForm1::XISHU4KeyPress(QChar& key) { FilterCoefficientKey(*XISHU4, key); }

// ---- Reply --------------------------------------------------------------------------------------

void TForm1::DecodeChannelReply() {
  const kv::gw::ChannelReply reply =
      kv::gw::DecodeChannelReply(Request.RxText, ComboBox17->ItemIndex());
  // Applied in the decoder's order; a selection set here runs no change handler.
  const auto select = [](VclComboBox* box, const std::optional<int>& index) {
    if (index) box->SetItemIndex(*index);
  };
  const auto fill = [](QLineEdit* edit, const std::optional<std::string>& text) {
    if (text) edit->setText(Text(*text));
  };

  select(ComboBox6, reply.enable);
  select(ComboBox16, reply.readMode);
  select(ComboBox17, reply.instrumentType);
  select(ComboBox34, reply.preamble);
  fill(Edit1, reply.bufferClearTime);
  const std::array<VclComboBox*, 5> formats{FAMOUT1, FAMOUT3, FAMOUT5, FAMOUT7, FAMOUT9};
  for (std::size_t i = 0; i < formats.size(); ++i) select(formats[i], reply.formats[i]);
  const std::array<QLineEdit*, 4> coefficients{XISHU1, XISHU2, XISHU3, XISHU4};
  for (std::size_t i = 0; i < coefficients.size(); ++i)
    fill(coefficients[i], reply.coefficients[i]);

  // Unlike ComboBox17Change, the gate shows the group without emptying it.
  if (reply.customMeter) GroupBox13->setVisible(*reply.customMeter);
  select(ComboBox15, reply.addressBits);
  const auto rows = ParsingRows(*this);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    select(rows[i].command, reply.rows[i].command);
    fill(rows[i].startAddress, reply.rows[i].startAddress);
    select(rows[i].length, reply.rows[i].length);
  }
  select(ComboBox7, reply.workingMode);
  select(ComboBox28, reply.commands[0].enable);
  fill(Edit4, reply.commands[0].text);
  select(ComboBox29, reply.commands[1].enable);
  fill(Edit5, reply.commands[1].text);

  if (reply.failure)
    throw kv::ConversionError(kv::InvalidIntegerMessage(Text(reply.failure->text).toStdString()));
}
