# Clang's source-based coverage of the whole suite, for scripts/coverage. Every source compiles
# with its counters and coverage map, and every process of the build writes its counters into
# the build folder's profiles/ when it ends: at exit() as the profile runtime does by itself, and
# through tests/support/coverage_hook.c also at _exit() and on SIGTERM, the ways the suite's
# programs end without exit() (the conference client's OnExit, a child a test or a guard ends).
option(V7_COVERAGE "Clang's source-based coverage: every process writes its counters to profiles/ (scripts/coverage)" OFF)
if(NOT V7_COVERAGE)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "V7_COVERAGE needs clang (CXX=clang++-14 CC=clang-14), not ${CMAKE_CXX_COMPILER_ID}")
endif()
set(V7_COVERAGE_PROFILES ${CMAKE_BINARY_DIR}/profiles)
file(MAKE_DIRECTORY ${V7_COVERAGE_PROFILES})
# The name is compiled in, so that a program started with an environment of its own (or none)
# writes there too; LLVM_PROFILE_FILE still overrides it. %p: a file per process, which a
# program a test starts as another user can make beside root's; %m: a process that writes into
# a file already there (a forked child keeps its parent's name, a number comes round again)
# adds its counts under the file's lock instead of replacing them.
add_compile_options(-fprofile-instr-generate=${V7_COVERAGE_PROFILES}/%p-%m.profraw -fcoverage-mapping)
add_link_options(-fprofile-instr-generate)

add_library(v7_coverage_hook OBJECT ${CMAKE_SOURCE_DIR}/tests/support/coverage_hook.c)
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/coverage_hook.c PROPERTIES
  SKIP_PRECOMPILE_HEADERS ON)

# Once every folder is read: every executable links the hook, and its calls of _exit() go
# through the hook's __wrap__exit.
function(_v7_add_coverage_hooks)
  _v7_targets_below(_targets ${CMAKE_SOURCE_DIR})
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type STREQUAL EXECUTABLE OR _target MATCHES "^v7_pch_")
      continue()
    endif()
    target_sources(${_target} PRIVATE $<TARGET_OBJECTS:v7_coverage_hook>)
    target_link_options(${_target} PRIVATE -Wl,--wrap=_exit)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _v7_add_coverage_hooks)
