// Handlers of the MODBUS test and the IEEE 754 calculator.
#include "app/form.h"
#include "codec/hex_display.h"
#include "codec/ieee754_calculator.h"
#include "modbus/read_request.h"

void TForm1::Button4Click() {
  if (ComboBox2->ItemIndex() == 0) {
    ClearDisplays();
    const std::int32_t slave = IntOf(Edit18->text());
    const std::int32_t start = IntOf(Edit19->text());
    const std::int32_t quantity = IntOf(Edit20->text());
    TxFrame = kv::modbus::RtuReadRequest(slave, start, quantity);
    Edit8->setText(Text(kv::BytesToHexText(TxFrame)));
    Comm1.write(TxFrame);
  } else {
    // The network path leaves both displays as they are until the new frame is shown.
    const std::int32_t unit = IntOf(Edit18->text());
    const std::int32_t start = IntOf(Edit19->text());
    const std::int32_t quantity = IntOf(Edit20->text());
    TxFrame = kv::modbus::TcpReadRequest(unit, start, quantity);
    Edit8->setText(Text(kv::BytesToHexText(TxFrame)));
    ClientSocket1.sendBuf(TxFrame);
  }
  RecordRequest(kv::RequestKind::ModbusTest, kv::Timeout::Link);
}

void TForm1::Button13Click() {
  const kv::CalculatorInput input = kv::ParseCalculatorInput(Bytes(Edit7->text()));
  if (input.error != kv::CalculatorError::None) {
    ShowMessage(kv::CalculatorMessage(input.error));
    return;
  }
  Edit22->setText(QString::fromStdString(kv::CalculatorValueText(input.bits, DecimalSeparator())));
}
