# mapview
list(APPEND GLK_CORE_SOURCES
  src/mapview/edit_history.cpp
  src/mapview/map_renderer.cpp
  src/mapview/map_tools.cpp
  src/mapview/map_view_logic.cpp
  src/mapview/tile_clipboard.cpp
)
list(APPEND GLK_WIN_SOURCES
  src/mapview/win/map_view.cpp
)
list(APPEND GLK_UNIT_TESTS
  tests/unit/edit_history_test.cpp
  tests/unit/map_renderer_test.cpp
  tests/unit/render_command_test.cpp
  tests/unit/map_view_logic_test.cpp
  tests/unit/map_view_tools_test.cpp
  tests/unit/map_tools_test.cpp
  tests/unit/tile_clipboard_test.cpp
  tests/unit/tileset_history_test.cpp
)
list(APPEND GLK_GUI_TESTS
  tests/gui/map_tools_test.cpp
  tests/gui/map_view_zoom_test.cpp
)
