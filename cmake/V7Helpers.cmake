# Helpers shared by every folder of the build.

# v7_add_test(NAME name LABEL label SOURCES ... [LIBS ...] [ENVIRONMENT VAR=VALUE ...])
# One GoogleTest executable whose cases ctest runs one by one, labelled so
# that one library's tests run alone: ctest -L net
function(v7_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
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
  # One target per label builds that label's suites alone (the ThreadSanitizer
  # run of scripts/test builds only v7_tests_net).
  if(NOT TARGET v7_tests_${T_LABEL})
    add_custom_target(v7_tests_${T_LABEL})
  endif()
  add_dependencies(v7_tests_${T_LABEL} ${T_NAME})
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${T_ENVIRONMENT}"
               ENVIRONMENT_MODIFICATION "${T_ENV_CHANGES}")
endfunction()
include(V7Program)
