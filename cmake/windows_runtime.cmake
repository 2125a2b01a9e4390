# Where the DLLs of a Windows build lie on this machine: Qt's (KV_QT_BIN) and MinGW's run-time
# (libstdc++, libgcc, winpthread), all in KV_RUNTIME_DLL_DIRS. Wine's search path and the
# installer take them from here.
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT qt_core_dll)
  get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(KV_QT_BIN "${qt_core_dll}" DIRECTORY)
set(KV_RUNTIME_DLL_DIRS ${KV_QT_BIN})
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}")
    find_file(found ${dll} PATHS /usr/x86_64-w64-mingw32/lib NO_CACHE NO_CMAKE_FIND_ROOT_PATH
      REQUIRED)
  endif()
  get_filename_component(dir "${found}" DIRECTORY)
  list(APPEND KV_RUNTIME_DLL_DIRS "${dir}")
endforeach()
list(REMOVE_DUPLICATES KV_RUNTIME_DLL_DIRS)
