# Fuzzing with libFuzzer (clang only, the `fuzz` preset). The fuzz build is a
# sanitizer build (VANTREL_SANITIZE: AddressSanitizer with
# UndefinedBehaviorSanitizer, none of them recovering) whose code, libraries
# included, also carries the fuzzer's coverage instrumentation, so that a
# fault anywhere under a fuzzer stops it with the input that caused it.
option(VANTREL_FUZZ "Build the libFuzzer targets (needs clang++ and VANTREL_SANITIZE)" OFF)

if(VANTREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VANTREL_FUZZ needs clang++ for libFuzzer: use `cmake --preset fuzz`")
  endif()
  if(NOT VANTREL_SANITIZE)
    message(FATAL_ERROR "VANTREL_FUZZ is a sanitizer build: set VANTREL_SANITIZE too")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link
                      -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignorelist.txt)
  enable_testing()
endif()

# vantrel_add_fuzzer(NAME SOURCES... LIBS...) builds one libFuzzer target and
# registers its bounded run with CTest (FUZZ_SECONDS, 15 by default). Its seed
# corpus is fuzz/corpus/NAME in the source tree, which the run only reads;
# what the fuzzer finds goes to fuzz-runs/NAME in the build folder. Without
# VANTREL_FUZZ it does nothing, so any folder may call it.
function(vantrel_add_fuzzer name)
  if(NOT VANTREL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${name}
           COMMAND sh ${PROJECT_SOURCE_DIR}/fuzz/run_fuzzer.sh $<TARGET_FILE:${name}>
                   ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name} ${PROJECT_BINARY_DIR}/fuzz-runs/${name})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
