# Resources of the editor: menus, accelerators, dialog templates, bitmaps.
set(GLK_RESOURCES ${CMAKE_SOURCE_DIR}/src/res/gridlark.rc)
# The pictures the .rc pulls in (drawn by tools/resgen).
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/res/gridlark.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/src/res/resource.h;${CMAKE_SOURCE_DIR}/src/res/toolbar.bmp;${CMAKE_SOURCE_DIR}/src/res/gridlark.ico")
list(APPEND GLK_UNIT_TESTS
  tools/resgen/res_art.cpp
  tests/unit/resource_art_test.cpp
)
