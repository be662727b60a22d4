list(APPEND GLK_CLI_SOURCES
  tools/cli/main.cpp
  tools/cli/map_commands.cpp
)
