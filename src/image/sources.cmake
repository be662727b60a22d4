# image
list(APPEND GLK_CORE_SOURCES
  src/image/image.cpp
  src/image/png_io.cpp
  src/image/block_painter.cpp
  src/image/png_stream_writer.cpp
  src/image/pixel_editor.cpp
)
list(APPEND GLK_WIN_SOURCES
  src/image/win/dib_surface.cpp
  src/image/win/window_block_painter.cpp
  src/image/win/pix_ed.cpp
)
list(APPEND GLK_UNIT_TESTS
  tests/unit/image_test.cpp
  tests/unit/png_test.cpp
  tests/unit/block_painter_test.cpp
  tests/unit/png_stream_writer_test.cpp
  tests/unit/pixel_editor_test.cpp
)
list(APPEND GLK_GUI_TESTS
  tests/gui/block_painter_gui_test.cpp
)
