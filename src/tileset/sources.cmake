# Tilesets: the tileset model, its file formats, the export sheet, the
# tileset window's logic, tile import and the animation strand fields.
list(APPEND GLK_CORE_SOURCES
  src/tileset/vsp.cpp
  src/tileset/vsp_format.cpp
  src/tileset/tile_sheet.cpp
  src/tileset/tile_editor.cpp
  src/tileset/tile_sel_logic.cpp
  src/tileset/tile_import.cpp
  src/tileset/tile_commands.cpp
  src/tileset/tileset_save.cpp
  src/tileset/vsp_anim_fields.cpp
)
list(APPEND GLK_WIN_SOURCES
  src/tileset/win/tile_ed.cpp
  src/tileset/win/import_image_dlg.cpp
  src/tileset/win/tile_sel.cpp
  src/tileset/win/vsp_anim_dlg.cpp
)
list(APPEND GLK_UNIT_TESTS
  tests/unit/vsp_test.cpp
  tests/unit/vsp_format_test.cpp
  tests/unit/cli_tiles_test.cpp
  tests/unit/tile_editor_test.cpp
  tests/unit/tile_sel_logic_test.cpp
  tests/unit/tile_import_test.cpp
  tests/unit/tile_commands_test.cpp
  tests/unit/tileset_save_test.cpp
  tests/unit/vsp_anim_fields_test.cpp
)
list(APPEND GLK_GUI_TESTS
  tests/gui/pix_ed_test.cpp
  tests/gui/tile_sel_test.cpp
)
