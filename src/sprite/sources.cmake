# Sprites: the sprite set model and its file formats.
list(APPEND GLK_CORE_SOURCES
  src/sprite/chr.cpp
  src/sprite/chr_format.cpp
)
list(APPEND GLK_WIN_SOURCES
)
list(APPEND GLK_UNIT_TESTS
  tests/unit/chr_test.cpp
)
list(APPEND GLK_GUI_TESTS
)
