# dialogs
list(APPEND GLK_CORE_SOURCES
  src/dialogs/dialog_fields.cpp
  src/dialogs/new_map_fields.cpp
)
list(APPEND GLK_WIN_SOURCES
  src/dialogs/win/dialog.cpp
  src/dialogs/win/new_map_dlg.cpp
)
list(APPEND GLK_UNIT_TESTS
  tests/unit/new_map_fields_test.cpp
)
list(APPEND GLK_GUI_TESTS
  tests/gui/dialogs_test.cpp
)
