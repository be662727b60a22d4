list(APPEND GLK_CLI_SOURCES
  tools/cli/main.cpp
  tools/cli/map_commands.cpp
  tools/cli/vsp_commands.cpp
  tools/cli/chr_commands.cpp
  tools/cli/png_commands.cpp
  tools/cli/render_command.cpp
  tools/cli/tmx_export.cpp
  tools/cli/tmx_import.cpp
  tools/cli/check_command.cpp
)
list(APPEND GLK_UNIT_TESTS
  tests/unit/cli_tmx_test.cpp
  tests/unit/cli_safety_test.cpp
)
