# Sprites: the sprite set model and its file formats.
list(APPEND GLK_CORE_SOURCES
  src/sprite/chr.cpp
  src/sprite/chr_format.cpp
  src/sprite/chr_import.cpp
  src/sprite/sprite_editor.cpp
  src/sprite/chr_properties.cpp
)
list(APPEND GLK_WIN_SOURCES
  src/sprite/win/chr_ed.cpp
  src/sprite/win/chr_prop_dlg.cpp
  src/sprite/win/import_chr_dlg.cpp
)
list(APPEND GLK_UNIT_TESTS
  tests/unit/chr_test.cpp
  tests/unit/chr_import_test.cpp
  tests/unit/sprite_editor_test.cpp
)
list(APPEND GLK_GUI_TESTS
  tests/gui/chr_ed_test.cpp
)
