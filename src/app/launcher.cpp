#include "app/launcher.h"

#include <QFileInfo>

#include "link/shell_open.h"

void DesktopLauncher::open(const QString& path) {
  if (!QFileInfo::exists(path)) return;  // the shell shows nothing for a missing file either
  kv::ShellOpen(path);
}
