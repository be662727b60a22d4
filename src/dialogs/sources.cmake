# dialogs
list(APPEND GLK_CORE_SOURCES
  src/dialogs/entity_fields.cpp
  src/dialogs/new_map_fields.cpp
  src/dialogs/map_properties_fields.cpp
  src/dialogs/layer_fields.cpp
  src/dialogs/zone_fields.cpp
  src/dialogs/obstruction_thingie.cpp
  src/dialogs/replace_tiles_fields.cpp
)
list(APPEND GLK_WIN_SOURCES
  src/dialogs/win/ent_dlg.cpp
  src/dialogs/win/new_map_dlg.cpp
  src/dialogs/win/map_dlg.cpp
  src/dialogs/win/layer_dlg.cpp
  src/dialogs/win/zone_dlg.cpp
  src/dialogs/win/obstruction_thingie_dlg.cpp
  src/dialogs/win/replace_tiles_dlg.cpp
)
list(APPEND GLK_UNIT_TESTS
  tests/unit/entity_fields_test.cpp
  tests/unit/new_map_fields_test.cpp
  tests/unit/map_properties_fields_test.cpp
  tests/unit/layer_fields_test.cpp
  tests/unit/zone_fields_test.cpp
  tests/unit/obstruction_thingie_test.cpp
  tests/unit/replace_tiles_fields_test.cpp
)
list(APPEND GLK_GUI_TESTS
  tests/gui/dialogs_test.cpp
  tests/gui/map_dialogs_test.cpp
  tests/gui/ent_dlg_test.cpp
)
