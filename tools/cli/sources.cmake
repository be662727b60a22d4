list(APPEND GLK_CLI_SOURCES
  tools/cli/main.cpp
)
