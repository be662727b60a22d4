# libFuzzer targets, one per reader, under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang only: `scripts/build fuzz`), and the
# program that writes their seed corpora.
set(GLK_FUZZ_READERS map legacy_map vsp chr png user_cfg rle tmx)
add_library(glk_fuzz_checks STATIC tests/fuzz/round_trip.cpp tests/fuzz/tmx_check.cpp)
target_include_directories(glk_fuzz_checks PUBLIC tests)
target_link_libraries(glk_fuzz_checks PUBLIC gridlark_core)
set(GLK_FUZZ_PROGRAMS glk_fuzz_seeds)
foreach(reader ${GLK_FUZZ_READERS})
  add_executable(fuzz_${reader} tests/fuzz/fuzz_main.cpp)
  target_compile_definitions(fuzz_${reader} PRIVATE GLK_FUZZ_READER="${reader}")
  target_link_libraries(fuzz_${reader} PRIVATE glk_fuzz_checks)
  target_link_options(fuzz_${reader} PRIVATE -fsanitize=fuzzer)
  list(APPEND GLK_FUZZ_PROGRAMS fuzz_${reader})
endforeach()
add_executable(glk_fuzz_seeds tests/fuzz/make_seeds.cpp)
target_include_directories(glk_fuzz_seeds PRIVATE tests)
target_link_libraries(glk_fuzz_seeds PRIVATE gridlark_core ZLIB::ZLIB)
add_custom_target(glk_fuzz DEPENDS ${GLK_FUZZ_PROGRAMS})
