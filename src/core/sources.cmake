# Document core: file stream, alias table, fixed string, logging, run-length codecs, maps,
# and how dialogs read their fields.
list(APPEND GLK_CORE_SOURCES
  src/core/file.cpp
  src/core/fixed_string.cpp
  src/core/format_text.cpp
  src/core/legacy_map.cpp
  src/core/log.cpp
  src/core/map.cpp
  src/core/map_format.cpp
  src/core/base64.cpp
  src/core/rle.cpp
  src/core/dialog_fields.cpp
  src/core/diagnostics.cpp
  src/core/staged_outputs.cpp
)
# The base of every dialog and the file dialogs, shared by the window code of
# every folder.
list(APPEND GLK_WIN_SOURCES src/core/win/dialog.cpp src/core/win/file_dialog.cpp)
# Where File meets the platform's file names.
if(WIN32)
  list(APPEND GLK_CORE_SOURCES src/core/win/file_platform.cpp)
else()
  list(APPEND GLK_CORE_SOURCES src/core/file_platform.cpp)
endif()
list(APPEND GLK_UNIT_TESTS
  tests/unit/allocation_limit.cpp
  tests/unit/ansi_names_test.cpp
  tests/unit/base64_test.cpp
  tests/unit/cli_test.cpp
  tests/unit/file_test.cpp
  tests/unit/fixed_string_test.cpp
  tests/unit/legacy_map_test.cpp
  tests/unit/log_test.cpp
  tests/unit/map_format_test.cpp
  tests/unit/map_test.cpp
  tests/unit/rle_test.cpp
)
