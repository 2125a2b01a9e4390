// A stand-in for the companion program on Windows: started, it leaves the file "started" beside
// itself, which is all the launcher's test asks of it.
#include <windows.h>

#include <string>

int main() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring marker(path, length);
  marker.erase(marker.find_last_of(L"\\/") + 1);
  marker += L"started";
  const HANDLE file = ::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  ::CloseHandle(file);
  return 0;
}
