# The message lookup reads the host record copy that plugin/ keeps, so mess
# and plugin need each other; CMake repeats the pair on the link line.
if(TARGET mess AND TARGET plugin)
  get_target_property(_jx_mess_type mess TYPE)
  if(_jx_mess_type STREQUAL "STATIC_LIBRARY")
    target_link_libraries(mess PUBLIC plugin)
  endif()
endif()
