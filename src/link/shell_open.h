// Opens a file the way the system's shell does: on Windows with the verb "open" (a program
// starts, a document opens in its program), elsewhere a program starts and anything else goes
// to the desktop's default application. The caller decides what to do about a missing file.
#pragma once
#include <QString>

namespace kv {

void ShellOpen(const QString& path);

}  // namespace kv
