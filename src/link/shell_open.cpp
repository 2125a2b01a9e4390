#include "link/shell_open.h"

#include <QFileInfo>

#if defined(_WIN32)
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <QDir>
#include <QGuiApplication>
#include <QWindow>
#else
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#endif

namespace kv {

void ShellOpen(const QString& path) {
  const QFileInfo file(path);
#if defined(_WIN32)
  // Owned by the active window, shown normally; the shell's result is left unread.
  HWND owner = nullptr;
  if (const QWindow* window = QGuiApplication::focusWindow())
    owner = reinterpret_cast<HWND>(window->winId());
  const std::wstring native = QDir::toNativeSeparators(file.absoluteFilePath()).toStdWString();
  ::ShellExecuteW(owner, L"open", native.c_str(), nullptr, nullptr, SW_SHOW);
#else
  if (file.isFile() && file.isExecutable()) {
    QProcess::startDetached(file.absoluteFilePath(), {});
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
#endif
}

}  // namespace kv
