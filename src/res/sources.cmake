# Resources of the editor: menus, accelerators, dialog templates, bitmaps.
set(GLK_RESOURCES ${CMAKE_SOURCE_DIR}/src/res/gridlark.rc)
