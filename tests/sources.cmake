# Test programs' own sources (the subsystems list their test files).
list(APPEND GLK_UNIT_TESTS
  tests/fuzz/round_trip.cpp
  tests/fuzz/tmx_check.cpp
  tests/unit/crashers_test.cpp
  tests/unit/file_check_test.cpp
  tests/unit/cli_check_test.cpp
  tests/unit/save_fault_test.cpp
)
list(APPEND GLK_GUI_TESTS
  tests/gui/gui_test_main.cpp
  tests/gui/harness.cpp
  tests/gui/editor_fixture.cpp
  tests/gui/dialog_checks.cpp
  tests/gui/harness_test.cpp
  tests/unit/allocation_limit.cpp
)
list(APPEND GLK_BENCH_SOURCES
  tests/bench/bench_fixtures.cpp
  tests/bench/render_bench.cpp
  tests/bench/obstruction_bench.cpp
  tests/bench/tileset_bench.cpp
  tests/bench/tools_bench.cpp
  tests/bench/recovery_bench.cpp
)
