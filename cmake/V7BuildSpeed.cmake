# Build speed: a compiler cache and a fast linker, each used only where it is installed,
# so that a machine without them builds the same objects the ordinary way.

# ccache, with the paths inside the checkout hashed relative to its root. That is not enough
# for a clone in another folder to find what an earlier clone compiled: the precompiled
# headers hold their build folder's absolute paths, and ccache hashes them into every source
# that uses one, so only a checkout in the same folder builds from the cache. The cache stays
# in the user's cache folder, outside every checkout. V7_CCACHE=OFF builds without it.
option(V7_CCACHE "Compile through ccache when it is installed" ON)
find_program(V7_CCACHE_PROGRAM ccache)
if(V7_CCACHE AND V7_CCACHE_PROGRAM)
  set(_launcher ${CMAKE_BINARY_DIR}/ccache-launcher)
  file(CONFIGURE OUTPUT ${_launcher} @ONLY CONTENT [[#!/bin/sh
# Made by cmake/V7BuildSpeed.cmake: the compiler cache, with paths made relative to the checkout.
CCACHE_BASEDIR='@CMAKE_SOURCE_DIR@'
# Precompiled headers are made moments before the sources that use them: their definitions and
# times may differ without changing a compiled object.
: "${CCACHE_SLOPPINESS:=pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR CCACHE_SLOPPINESS
exec '@V7_CCACHE_PROGRAM@' "$@"
]])
  file(CHMOD ${_launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  # Debug information names the build folder; mapped to one relative to the checkout, it is
  # the same in every clone, so ccache need not hash the folder it compiles in.
  add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
  # clang writes the time a precompiled header was made into it and checks it when the header
  # is used, so a header from the cache would not match its own sources.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
endif()

# lld, else the toolchain's default linker. Not mold: Debian 12's mold 1.10 can start the
# read-only-after-relocation range at a thread-local section that ends a page before the
# writable segment begins. The loader's mprotect then covers an unmapped page and the program
# cannot start ("cannot apply additional memory protection after relocation"). Where that
# happens depends on the section sizes, so on the checkout's path.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld V7_HAVE_LINKER_LLD)
if(V7_HAVE_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Precompiled headers for the test programs. Nearly every test compiles GoogleTest and
# GoogleMock, and most compile wxWidgets; parsed once per build and reused by every test of
# its kind, they cost seconds instead of seconds per source. Three kinds: without wxWidgets,
# with its base library and with its windows, because a header precompiled with wxWidgets'
# definitions (_FILE_OFFSET_BITS among them) is not valid where they are absent, and the window
# headers leave references that only the window libraries resolve. Each kind is made by a host
# program that nothing runs. V7_PCH=OFF parses the headers in every source.
option(V7_PCH "Precompile the headers shared by the libraries, programs and test programs" ON)
set(V7_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <algorithm> <chrono> <filesystem> <functional>
    <map> <memory> <mutex> <set> <string> <thread> <vector>)
set(V7_PCH_WX_BASE_HEADERS <wx/string.h> <wx/filename.h> <wx/fileconf.h> <wx/log.h> <wx/intl.h>
    <wx/thread.h> <wx/xml/xml.h>)

# v7_add_test_pch_hosts(): the host programs; called once GoogleTest is found.
function(v7_add_test_pch_hosts)
  if(NOT V7_PCH OR V7_FUZZ OR TARGET v7_pch_tests)
    return()
  endif()
  set(_source ${CMAKE_BINARY_DIR}/v7_pch_host.cpp)
  file(CONFIGURE OUTPUT ${_source} CONTENT "int main() { return 0; }\n")
  v7_wx_target(NAME v7_wx_base COMPONENTS base xml)
  v7_wx_target(NAME v7_wx_gui COMPONENTS core base xml)
  foreach(_kind tests tests_wx_base tests_wx_gui)
    add_executable(v7_pch_${_kind} EXCLUDE_FROM_ALL ${_source})
    target_link_libraries(v7_pch_${_kind} PRIVATE GTest::gmock GTest::gtest Threads::Threads)
    v7_test_code_options(v7_pch_${_kind})
  endforeach()
  target_precompile_headers(v7_pch_tests PRIVATE ${V7_PCH_TEST_HEADERS})
  target_link_libraries(v7_pch_tests_wx_base PRIVATE v7_wx_base)
  target_precompile_headers(v7_pch_tests_wx_base PRIVATE ${V7_PCH_TEST_HEADERS} ${V7_PCH_WX_BASE_HEADERS})
  target_link_libraries(v7_pch_tests_wx_gui PRIVATE v7_wx_gui)
  target_precompile_headers(v7_pch_tests_wx_gui PRIVATE ${V7_PCH_TEST_HEADERS} ${V7_PCH_WX_BASE_HEADERS}
                            <wx/wx.h>)
endfunction()

# _v7_wx_kind(out target...): what compiling against these targets brings of wxWidgets through
# what they pass on to those who link them: gui, base or nothing.
function(_v7_wx_kind out)
  set(_queue ${ARGN})
  set(_seen)
  set(_kind "")
  while(_queue)
    list(POP_FRONT _queue _target)
    if(_target IN_LIST _seen OR NOT TARGET ${_target})
      continue()
    endif()
    list(APPEND _seen ${_target})
    get_target_property(_wx ${_target} V7_WX)
    if(_wx STREQUAL gui)
      set(${out} gui PARENT_SCOPE)
      return()
    elseif(_wx STREQUAL base)
      set(_kind base)
    endif()
    get_target_property(_passed ${_target} INTERFACE_LINK_LIBRARIES)
    if(_passed)
      foreach(_item IN LISTS _passed)
        if(NOT _item MATCHES "^\\$<LINK_ONLY:")
          list(APPEND _queue ${_item})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} "${_kind}" PARENT_SCOPE)
endfunction()

# v7_use_test_pch(target libs...): the test program compiles with the precompiled headers of its kind.
function(v7_use_test_pch target)
  if(NOT TARGET v7_pch_tests)
    return()
  endif()
  _v7_wx_kind(_kind ${ARGN})
  if(_kind)
    target_precompile_headers(${target} REUSE_FROM v7_pch_tests_wx_${_kind})
  else()
    target_precompile_headers(${target} REUSE_FROM v7_pch_tests)
  endif()
endfunction()

# Precompiled headers for the libraries and programs. Two thirds of the time of a library
# source that includes wxWidgets goes to parsing its headers; parsed once per build for each kind
# of target, they are reused by every source of that kind. A library is compiled
# position-independent (-fPIC) and a program's sources position-dependent (-fPIE), and a header
# precompiled one way is not valid the other, so each wxWidgets kind has a host of each: six
# hosts that nothing links. The test programs keep theirs, which add GoogleTest.
set(V7_PCH_STD_HEADERS <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <cstring>
    <filesystem> <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <thread>
    <unordered_map> <vector>)

# v7_add_code_pch_hosts(): the hosts; called once, before the first library.
function(v7_add_code_pch_hosts)
  if(NOT V7_PCH OR V7_FUZZ OR TARGET v7_pch_lib)
    return()
  endif()
  set(_source ${CMAKE_BINARY_DIR}/v7_pch_code_host.cpp)
  file(CONFIGURE OUTPUT ${_source} CONTENT "int v7_pch_code_host() { return 0; }\n")
  set(_main ${CMAKE_BINARY_DIR}/v7_pch_host.cpp)
  file(CONFIGURE OUTPUT ${_main} CONTENT "int main() { return 0; }\n")
  v7_wx_target(NAME v7_wx_base COMPONENTS base xml)
  v7_wx_target(NAME v7_wx_gui COMPONENTS core base xml)
  foreach(_role lib prog)
    if(_role STREQUAL lib)
      add_library(v7_pch_${_role} STATIC EXCLUDE_FROM_ALL ${_source})
      add_library(v7_pch_${_role}_wx_base STATIC EXCLUDE_FROM_ALL ${_source})
      add_library(v7_pch_${_role}_wx_gui STATIC EXCLUDE_FROM_ALL ${_source})
    else()
      add_executable(v7_pch_${_role} EXCLUDE_FROM_ALL ${_main})
      add_executable(v7_pch_${_role}_wx_base EXCLUDE_FROM_ALL ${_main})
      add_executable(v7_pch_${_role}_wx_gui EXCLUDE_FROM_ALL ${_main})
    endif()
    foreach(_kind "" _wx_base _wx_gui)
      target_link_libraries(v7_pch_${_role}${_kind} PRIVATE Threads::Threads)
    endforeach()
    target_precompile_headers(v7_pch_${_role} PRIVATE ${V7_PCH_STD_HEADERS})
    target_link_libraries(v7_pch_${_role}_wx_base PRIVATE v7_wx_base)
    target_precompile_headers(v7_pch_${_role}_wx_base PRIVATE ${V7_PCH_STD_HEADERS} ${V7_PCH_WX_BASE_HEADERS})
    target_link_libraries(v7_pch_${_role}_wx_gui PRIVATE v7_wx_gui)
    target_precompile_headers(v7_pch_${_role}_wx_gui PRIVATE ${V7_PCH_STD_HEADERS} ${V7_PCH_WX_BASE_HEADERS}
                              <wx/wx.h>)
  endforeach()
endfunction()

# _v7_targets_below(out dir): every target made in dir and the folders beneath it.
function(_v7_targets_below out dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _v7_targets_below(_more ${_sub})
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# v7_use_code_pch(): after the last folder, every library and program that compiles C++ and has
# no precompiled headers of its own reuses those of its kind. A source with compile options of its
# own (another optimisation, a sanitizer check turned off) is compiled without them, since they
# would not match the header's.
function(v7_use_code_pch)
  if(NOT TARGET v7_pch_lib)
    return()
  endif()
  _v7_targets_below(_targets ${CMAKE_SOURCE_DIR})
  foreach(_target IN LISTS _targets)
    if(_target MATCHES "^v7_pch_")
      continue()
    endif()
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL EXECUTABLE)
      set(_role prog)
    elseif(_type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
      set(_role lib)
    else()
      continue()
    endif()
    get_target_property(_own ${_target} PRECOMPILE_HEADERS)
    get_target_property(_reused ${_target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(_own OR _reused)
      continue()
    endif()
    get_target_property(_sources ${_target} SOURCES)
    get_target_property(_dir ${_target} SOURCE_DIR)
    set(_cxx FALSE)
    foreach(_source IN LISTS _sources)
      # Relative names are taken from the folder that calls, not the target's.
      if(NOT IS_ABSOLUTE ${_source})
        set(_source ${_dir}/${_source})
      endif()
      if(_source MATCHES "\\.(cpp|cc|cxx)$")
        set(_cxx TRUE)
        get_source_file_property(_options ${_source} TARGET_DIRECTORY ${_target} COMPILE_OPTIONS)
        if(_options)
          set_source_files_properties(${_source} TARGET_DIRECTORY ${_target}
                                      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      elseif(_source MATCHES "\\.c$")
        set_source_files_properties(${_source} TARGET_DIRECTORY ${_target}
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    if(NOT _cxx)
      continue()
    endif()
    get_target_property(_links ${_target} LINK_LIBRARIES)
    if(NOT _links)
      set(_links)
    endif()
    _v7_wx_kind(_kind ${_links})
    if(_kind)
      target_precompile_headers(${_target} REUSE_FROM v7_pch_${_role}_wx_${_kind})
    else()
      target_precompile_headers(${_target} REUSE_FROM v7_pch_${_role})
    endif()
  endforeach()
endfunction()
