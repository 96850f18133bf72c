# cmake -DSOURCE=... -DDESTINATION=... -DMODE=0640 -P V7LayOutIfMissing.cmake
# A file of the program folder that the programs themselves change (the
# scheduler's schedule.ini): laid out from its template when missing, left as
# it is otherwise, so a rebuild never undoes a setting made since.
if(NOT EXISTS "${DESTINATION}")
  get_filename_component(_folder "${DESTINATION}" DIRECTORY)
  file(MAKE_DIRECTORY "${_folder}")
  set(_permissions OWNER_READ OWNER_WRITE)
  if(MODE STREQUAL "0640")
    list(APPEND _permissions GROUP_READ)
  endif()
  file(COPY_FILE "${SOURCE}" "${DESTINATION}.part")
  file(CHMOD "${DESTINATION}.part" PERMISSIONS ${_permissions})
  file(RENAME "${DESTINATION}.part" "${DESTINATION}")
else()
  # Newer than its template, so that the build does not ask again.
  file(TOUCH_NOCREATE "${DESTINATION}")
endif()
