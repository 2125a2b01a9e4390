// Starts a companion program; a missing file is ignored.
#pragma once
#include <QString>

class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual void open(const QString& path) = 0;
};

class DesktopLauncher : public Launcher {
 public:
  void open(const QString& path) override;
};
