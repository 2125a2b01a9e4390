#include "app/launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

void DesktopLauncher::open(const QString& path) {
  const QFileInfo file(path);
  if (!file.exists()) return;  // the shell shows nothing for a missing file either
  if (file.isFile() && file.isExecutable()) {
    QProcess::startDetached(file.absoluteFilePath(), {});
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}
