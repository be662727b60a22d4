# Application shell: logging, engine configuration, main window, commands.
list(APPEND GLK_CORE_SOURCES
  src/app/engine_config.cpp
  src/app/log.cpp
)
list(APPEND GLK_WIN_SOURCES
  src/app/win/main_window.cpp
)
list(APPEND GLK_UNIT_TESTS
  tests/unit/engine_config_test.cpp
  tests/unit/log_test.cpp
)
list(APPEND GLK_GUI_TESTS
)
