# Helpers shared by every folder of the build.

# v7_test_code_options(target): the test programs' own sources compile at -O1 in the optimised
# builds. They are not what users run and their speed matters little, while -O2 costs them a
# third more time to compile than -O1, in the build CI makes on two cores; the libraries and
# programs they test keep the build's own optimisation. The test programs' precompiled headers
# (cmake/V7BuildSpeed.cmake) are made the same way, since a header precompiled at another -O
# level is not taken.
function(v7_test_code_options target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1>)
endfunction()

# v7_add_test(NAME name LABEL label SOURCES ... [LIBS ...] [ENVIRONMENT VAR=VALUE ...]
#             [TIMEOUT seconds] [SHARDS n] [THREADS])
# One GoogleTest executable, labelled so that one library's tests run alone: ctest -L net.
# ctest runs the whole program at once (a process per case would pay the sanitizers' and the
# toolkit's start-up, and a private X screen where a suite starts one, for every case);
# SHARDS n splits a long program into n ctest entries that run side by side, each a share of
# the cases (GoogleTest's sharding). TIMEOUT (default 120 s) bounds each case: the test main's
# watchdog stops the program when a case overruns and names it. Each run writes its results
# to <build>/test-results/<entry>.json, which scripts/test counts.
# THREADS marks a suite that drives worker threads: the ThreadSanitizer build
# (V7_SANITIZE_THREAD) builds and runs only such suites.
function(v7_add_test)
  cmake_parse_arguments(T "THREADS" "NAME;LABEL;TIMEOUT;SHARDS" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  # Outside the ThreadSanitizer build's selection the executable stays defined
  # (folders may add to it) but is neither built by default nor run.
  set(T_SKIPPED FALSE)
  if(V7_SANITIZE_THREAD AND NOT T_THREADS)
    set(T_SKIPPED TRUE)
    add_executable(${T_NAME} EXCLUDE_FROM_ALL ${T_SOURCES})
  else()
    add_executable(${T_NAME} ${T_SOURCES})
    set_property(GLOBAL APPEND PROPERTY V7_TEST_PROGRAMS ${T_NAME})
  endif()
  # Test executables stay out of the program folder.
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} v7_test_paths v7_test_main GTest::gmock GTest::gtest
                        Threads::Threads)
  # Relative, so that the suite's objects are the same in every clone (tests/support/test_paths.h).
  file(RELATIVE_PATH _data_subdir ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${T_NAME} PRIVATE V7_TEST_DATA_SUBDIR="${_data_subdir}")
  v7_test_code_options(${T_NAME})
  v7_use_test_pch(${T_NAME} ${T_LIBS})
  # Under the sanitizers a bare ctest still needs the leak suppressions for the
  # system libraries (GTK, fontconfig) and the thread-local option that scripts/test
  # hands over (it says why).
  set(T_ENV_CHANGES "")
  if(V7_SANITIZE)
    set(T_ENV_CHANGES "LSAN_OPTIONS=string_append::suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/lsan.supp"
                      "ASAN_OPTIONS=string_append::intercept_tls_get_addr=0")
  endif()
  if(V7_SANITIZE_THREAD)
    set(T_ENV_CHANGES "TSAN_OPTIONS=string_append::suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/tsan.supp")
  endif()
  if(T_SKIPPED)
    return()
  endif()
  # A GTK critical from our own widgets (a size below what GTK can lay out) fails the test,
  # unless the test names its own G_DEBUG (and says why).
  # OpenMP's threads (tesseract's, for the tests that read the screen) spin while they wait:
  # beside other test programs one thread reads a picture in a second, several in a minute.
  set(_env ${T_ENVIRONMENT} V7_TEST_CASE_TIMEOUT=${T_TIMEOUT} OMP_THREAD_LIMIT=1)
  if(NOT T_ENVIRONMENT MATCHES "(^|;)G_DEBUG=")
    list(APPEND _env G_DEBUG=fatal-criticals)
  endif()
  # The whole program's limit, a backstop behind the watchdog's: every case at its limit
  # would take longer than CI allows.
  v7_add_test_entries(NAME ${T_NAME} LABEL ${T_LABEL} TIMEOUT 900 SHARDS ${T_SHARDS}
    ENVIRONMENT ${_env} ENVIRONMENT_MODIFICATION ${T_ENV_CHANGES})
endfunction()

# v7_add_test_entries(NAME program LABEL label TIMEOUT seconds [SHARDS n]
#                     [ENVIRONMENT VAR=VALUE ...] [ENVIRONMENT_MODIFICATION ...])
# The ctest entries of a GoogleTest program: one, or with SHARDS n, n entries named
# program.KofN that run side by side, each a share of the cases (GoogleTest's sharding), so
# that a long program's cases spread over the processors and each share stays well inside
# TIMEOUT, the limit of one entry. Each entry writes its results to
# <build>/test-results/<entry>.json, which scripts/test counts.
function(v7_add_test_entries)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT;SHARDS" "ENVIRONMENT;ENVIRONMENT_MODIFICATION" ${ARGN})
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  foreach(_shard RANGE 1 ${T_SHARDS})
    set(_entry ${T_NAME})
    set(_env ${T_ENVIRONMENT})
    if(T_SHARDS GREATER 1)
      set(_entry ${T_NAME}.${_shard}of${T_SHARDS})
      math(EXPR _index "${_shard} - 1")
      list(APPEND _env GTEST_TOTAL_SHARDS=${T_SHARDS} GTEST_SHARD_INDEX=${_index})
    endif()
    add_test(NAME ${_entry}
      COMMAND ${T_NAME} --gtest_output=json:${CMAKE_BINARY_DIR}/test-results/${_entry}.json
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${_entry} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "${_env}" ENVIRONMENT_MODIFICATION "${T_ENVIRONMENT_MODIFICATION}")
  endforeach()
endfunction()

# v7_add_test_support(NAME name SOURCES... LIBS...): sources that several test programs share,
# compiled once; a program lists NAME among its LIBS and gets the objects, the folder's include
# directory and what LIBS pass on.
function(v7_add_test_support)
  cmake_parse_arguments(S "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${S_NAME} OBJECT EXCLUDE_FROM_ALL ${S_SOURCES})
  target_include_directories(${S_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${S_NAME} PUBLIC ${S_LIBS} v7_test_paths GTest::gmock GTest::gtest Threads::Threads)
  file(RELATIVE_PATH _data_subdir ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${S_NAME} PRIVATE V7_TEST_DATA_SUBDIR="${_data_subdir}")
  v7_test_code_options(${S_NAME})
  # No precompiled headers: those are made for executables (-fPIE), and each source here
  # compiles once anyway.
endfunction()

# v7_add_test_programs_target(): v7_test_programs builds every test program that ctest runs in
# this build and what they need, and nothing else; scripts/test builds the ThreadSanitizer
# build through it. Called after the last test folder.
function(v7_add_test_programs_target)
  get_property(_programs GLOBAL PROPERTY V7_TEST_PROGRAMS)
  add_custom_target(v7_test_programs)
  if(_programs)
    add_dependencies(v7_test_programs ${_programs})
  endif()
endfunction()
include(V7Program)

# v7_add_test_paths()
# The library v7_test_paths: the absolute names of the checkout and the build, in one source
# written at configure time, behind tests/support/test_paths.h. Nothing else compiles them in,
# so a compiler cache serves a fresh clone in another folder.
function(v7_add_test_paths)
  set(_source ${CMAKE_BINARY_DIR}/v7_test_paths.cpp)
  file(CONFIGURE OUTPUT ${_source} @ONLY CONTENT [[// Written by cmake/V7Helpers.cmake.
#include "test_paths.h"

namespace v7test {

const std::string& SourceDir() {
    static const std::string dir = "@CMAKE_SOURCE_DIR@";
    return dir;
}

const std::string& BuildDir() {
    static const std::string dir = "@CMAKE_BINARY_DIR@";
    return dir;
}

}  // namespace v7test
]])
  add_library(v7_test_paths STATIC ${_source})
  target_include_directories(v7_test_paths PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
endfunction()
