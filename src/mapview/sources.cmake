# mapview
list(APPEND GLK_CORE_SOURCES
  src/mapview/tile_clipboard.cpp
)
list(APPEND GLK_WIN_SOURCES
)
list(APPEND GLK_UNIT_TESTS
  tests/unit/tile_clipboard_test.cpp
)
list(APPEND GLK_GUI_TESTS
)
