# Tiled interop: TMX import and export over documents and in-memory files,
# platform-free (used by the CLI and the fuzz target).
list(APPEND GLK_CORE_SOURCES
  src/tmx/tmx_common.cpp
  src/tmx/tmx_files.cpp
  src/tmx/tmx_xml.cpp
  src/tmx/tmx_layer_data.cpp
  src/tmx/tmx_tilesets.cpp
  src/tmx/tmx_layers.cpp
  src/tmx/tmx_merge.cpp
  src/tmx/tmx_entities.cpp
  src/tmx/tmx_import.cpp
  src/tmx/tmx_export.cpp
)
list(APPEND GLK_UNIT_TESTS
  tests/unit/tmx_test.cpp
)
