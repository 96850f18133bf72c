# Programs of the suite and their data in the program folder.

find_program(V7_MSGFMT msgfmt REQUIRED)

# The settings templates of config/ go into bin/config/: the programs copy them
# into a new profile (or the schedule folder) on their first start. Every
# program depends on them, and a plain build lays them out too.
file(GLOB V7_CONFIG_TEMPLATES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/config/*.ini)
set(_v7_template_copies)
foreach(template IN LISTS V7_CONFIG_TEMPLATES)
  get_filename_component(_name ${template} NAME)
  set(_copy ${V7_PROGRAM_DIR}/config/${_name})
  add_custom_command(OUTPUT ${_copy}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${template} ${_copy}
    DEPENDS ${template}
    COMMENT "Laying out the settings template ${_name}")
  list(APPEND _v7_template_copies ${_copy})
endforeach()
add_custom_target(v7_config_templates ALL DEPENDS ${_v7_template_copies})

# v7_wx_target(NAME target COMPONENTS core base xml ...)
# An interface target that carries wxWidgets' flags, include folders and libraries
# for these components, so that a GUI-free library can link base alone.
function(v7_wx_target)
  cmake_parse_arguments(W "" "NAME" "COMPONENTS" ${ARGN})
  if(TARGET ${W_NAME})
    return()
  endif()
  find_package(wxWidgets REQUIRED COMPONENTS ${W_COMPONENTS})
  add_library(${W_NAME} INTERFACE)
  target_include_directories(${W_NAME} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${W_NAME} INTERFACE ${wxWidgets_DEFINITIONS})
  separate_arguments(_wx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
  target_compile_options(${W_NAME} INTERFACE ${_wx_flags})
  target_link_libraries(${W_NAME} INTERFACE ${wxWidgets_LIBRARIES})
  # Marks the targets that bring wxWidgets' definitions, and whether with its windows
  # (cmake/V7BuildSpeed.cmake).
  if(core IN_LIST W_COMPONENTS)
    set_property(TARGET ${W_NAME} PROPERTY V7_WX gui)
  else()
    set_property(TARGET ${W_NAME} PROPERTY V7_WX base)
  endif()
endfunction()

# v7_add_program(NAME name SOURCES ... [LIBS ...] [CATALOGUE name] [SKIN folder])
# Builds the executable into the program folder (bin/), compiles the catalogue's
# translations lang/<catalogue>/<language>.po into bin/lang/<language>/<catalogue>.mo,
# where the toolkit's locale looks for them, and copies the pictures of
# skin/<folder>/ into bin/skin/<folder>/.
function(v7_add_program)
  cmake_parse_arguments(P "" "NAME;CATALOGUE;SKIN" "SOURCES;LIBS" ${ARGN})
  add_executable(${P_NAME} ${P_SOURCES})
  set_target_properties(${P_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${V7_PROGRAM_DIR})
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
  add_dependencies(${P_NAME} v7_config_templates)

  set(_data)
  if(P_CATALOGUE)
    file(GLOB _po CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lang/${P_CATALOGUE}/*.po)
    foreach(po IN LISTS _po)
      get_filename_component(_language ${po} NAME_WE)
      set(_mo ${V7_PROGRAM_DIR}/lang/${_language}/${P_CATALOGUE}.mo)
      add_custom_command(OUTPUT ${_mo}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${V7_PROGRAM_DIR}/lang/${_language}
        COMMAND ${V7_MSGFMT} --check --output-file=${_mo} ${po}
        DEPENDS ${po}
        COMMENT "Compiling the ${_language} catalogue of ${P_NAME}")
      list(APPEND _data ${_mo})
    endforeach()
  endif()
  if(P_SKIN)
    file(GLOB _pictures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/skin/${P_SKIN}/*.png)
    foreach(picture IN LISTS _pictures)
      get_filename_component(_name ${picture} NAME)
      set(_copy ${V7_PROGRAM_DIR}/skin/${P_SKIN}/${_name})
      add_custom_command(OUTPUT ${_copy}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${picture} ${_copy}
        DEPENDS ${picture})
      list(APPEND _data ${_copy})
    endforeach()
  endif()
  if(_data)
    add_custom_target(${P_NAME}_data DEPENDS ${_data})
    add_dependencies(${P_NAME} ${P_NAME}_data)
  endif()
endfunction()
