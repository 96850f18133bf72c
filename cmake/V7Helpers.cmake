# Helpers shared by every folder of the build.

# v7_add_test(NAME name LABEL label SOURCES ... [LIBS ...] [ENVIRONMENT VAR=VALUE ...]
#             [THREADS])
# One GoogleTest executable whose cases ctest runs one by one, labelled so
# that one library's tests run alone: ctest -L net
# THREADS marks a suite that drives worker threads: the ThreadSanitizer build
# (V7_SANITIZE_THREAD) builds and runs only such suites.
function(v7_add_test)
  cmake_parse_arguments(T "THREADS" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Outside the ThreadSanitizer build's selection the executable stays defined
  # (folders may add to it) but is neither built by default nor run.
  set(T_SKIPPED FALSE)
  if(V7_SANITIZE_THREAD AND NOT T_THREADS)
    set(T_SKIPPED TRUE)
    add_executable(${T_NAME} EXCLUDE_FROM_ALL ${T_SOURCES})
  else()
    add_executable(${T_NAME} ${T_SOURCES})
  endif()
  # Test executables stay out of the program folder.
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE
    V7_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    V7_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    V7_PROGRAM_DIR="${V7_PROGRAM_DIR}")
  # Under the sanitizers a bare ctest still needs the leak suppressions for the
  # system libraries (GTK, fontconfig) that scripts/test hands over.
  set(T_ENV_CHANGES "")
  if(V7_SANITIZE)
    set(T_ENV_CHANGES "LSAN_OPTIONS=string_append::suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/lsan.supp")
  endif()
  if(V7_SANITIZE_THREAD)
    set(T_ENV_CHANGES "TSAN_OPTIONS=string_append::suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/tsan.supp")
  endif()
  if(T_SKIPPED)
    return()
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${T_ENVIRONMENT}"
               ENVIRONMENT_MODIFICATION "${T_ENV_CHANGES}")
endfunction()
include(V7Program)
