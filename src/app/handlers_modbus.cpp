// Handlers of the MODBUS test and the IEEE 754 calculator.
#include "app/form.h"
#include "codec/ieee754_calculator.h"
#include "modbus/read_request.h"

void TForm1::Button4Click() {
  using Options = CommandOptions;
  // MODBUS RTU to the serial port; MODBUS TCP to the connection as a raw buffer, and the network
  // path leaves both displays as they are until the new frame is shown.
  const bool serial = SerialSelected();
  RunCommand(
      [this, serial] {
        const std::int32_t unit = IntOf(Edit18->text());
        const std::int32_t start = IntOf(Edit19->text());
        const std::int32_t quantity = IntOf(Edit20->text());
        return serial ? kv::modbus::RtuReadRequest(unit, start, quantity)
                      : kv::modbus::TcpReadRequest(unit, start, quantity);
      },
      {.request = kv::RequestKind::ModbusTest,
       .displays = serial ? Options::Displays::EmptiedFirst : Options::Displays::KeptUntilShown,
       .shown = Options::Shown::AsHex,
       .route = serial ? Options::Route::SerialPort : Options::Route::TcpBuffer});
}

void TForm1::Button13Click() {
  const kv::CalculatorInput input = kv::ParseCalculatorInput(Bytes(Edit7->text()));
  if (input.error != kv::CalculatorError::None) {
    ShowMessage(kv::CalculatorMessage(input.error));
    return;
  }
  Edit22->setText(QString::fromStdString(kv::CalculatorValueText(input.bits, DecimalSeparator())));
}
