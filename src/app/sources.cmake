# Application shell: engine configuration, file flows, main window, commands.
list(APPEND GLK_CORE_SOURCES
  src/app/about.cpp
  src/app/engine_config.cpp
  src/app/file_check.cpp
  src/app/file_kind.cpp
  src/app/file_names.cpp
  src/app/keys_and_mouse.cpp
  src/app/map_files.cpp
  src/app/recovery.cpp
  src/app/recovery_writer.cpp
  src/app/settings.cpp
  src/app/status_text.cpp
  src/app/tiled_files.cpp
  src/app/toolbar_state.cpp
  src/app/unsaved_changes.cpp
)
list(APPEND GLK_WIN_SOURCES
  src/app/win/autosave.cpp
  src/app/win/bars.cpp
  src/app/win/commands.cpp
  src/app/win/config_dlg.cpp
  src/app/win/keys_dlg.cpp
  src/app/win/main_window.cpp
  src/app/win/open_files.cpp
  src/app/win/registry_settings.cpp
  src/app/win/tool_commands.cpp
)
list(APPEND GLK_UNIT_TESTS
  tests/unit/about_test.cpp
  tests/unit/engine_config_test.cpp
  tests/unit/file_kind_test.cpp
  tests/unit/file_names_test.cpp
  tests/unit/keys_and_mouse_test.cpp
  tests/unit/map_files_test.cpp
  tests/unit/recovery_test.cpp
  tests/unit/settings_test.cpp
  tests/unit/status_text_test.cpp
  tests/unit/unsaved_changes_test.cpp
)
list(APPEND GLK_GUI_TESTS
  tests/gui/autosave_test.cpp
  tests/gui/main_window_test.cpp
  tests/gui/open_files_test.cpp
  tests/gui/user_settings_test.cpp
  tests/gui/power_tools_test.cpp
)
