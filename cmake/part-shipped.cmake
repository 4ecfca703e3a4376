# The shipped files' check with the built host: besides what stage 05 checks,
# every picture of the panel in the docs is compared with what zvenhost panel
# draws, and the README's page with zvenhost view (dist/check-dist.sh --host).
# part-host.cmake has made sure of bash, tmux and the module.
if(NOT JX_TESTS OR CMAKE_CROSSCOMPILING OR NOT JX_HOST)
  return()
endif()
add_test(NAME dist_pictures COMMAND ${JX_BASH} ${JX_ROOT}/dist/check-dist.sh --host $<TARGET_FILE:zvenhost>)
set_tests_properties(dist_pictures PROPERTIES LABELS e2e TIMEOUT 300)
