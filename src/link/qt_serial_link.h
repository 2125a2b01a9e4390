// The serial link on QSerialPort: opened on the thread that owns it, every event on that thread.
#pragma once
#include <QObject>
#include <QSerialPort>
#include <cstdint>
#include <string>

#include "clock/clock.h"
#include "clock/read_gap_chunker.h"
#include "link/serial_link.h"

namespace kv {

class QtSerialLink : public SerialLink {
 public:
  // `clock` times the read gap that ends a chunk.
  explicit QtSerialLink(Clock& clock);
  ~QtSerialLink() override;
  QtSerialLink(const QtSerialLink&) = delete;
  QtSerialLink& operator=(const QtSerialLink&) = delete;

  void open(const SerialSettings& settings) override;
  void close() override;
  bool isOpen() const override;
  bool write(const std::string& bytes) override;
  void setDtr(bool on) override;
  void setRts(bool on) override;

 private:
  void readArrived();
  void portError(QSerialPort::SerialPortError error);
  void lose(std::uint64_t session, const std::string& reason);
  void setLine(bool dtr, bool on);

  QObject context_;
  QSerialPort port_;
  ReadGapChunker chunker_;
  std::string devicePath_;
  std::uint64_t session_ = 0;  // counts opens, so a late notice about an earlier one is dropped
  bool losing_ = false;        // the port's loss is being reported
  bool settingLine_ = false;   // a failing DTR/RTS change is not a loss
  int readFailures_ = 0;       // read errors in a row, without data in between
};

}  // namespace kv
