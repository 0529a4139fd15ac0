# dumpmsg on the real disk with loadmsg: the round trip through an export, the locale and the
# terminal's width, damaged archives; and reading while imports run.
if(NOT SYSTEM_PYTHON)
  find_program(SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
endif()
add_test(NAME dumpmsg_end_to_end
         COMMAND ${SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/dumpmsg_e2e_test.py $<TARGET_FILE:dumpmsg>
                 $<TARGET_FILE:loadmsg> ${PROJECT_SOURCE_DIR}/samples/sample_export.txt)
set_tests_properties(dumpmsg_end_to_end PROPERTIES TIMEOUT 300)
add_test(NAME dumpmsg_during_imports
         COMMAND ${SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/dumpmsg_concurrent_test.py $<TARGET_FILE:dumpmsg>
                 $<TARGET_FILE:loadmsg>)
set_tests_properties(dumpmsg_during_imports PROPERTIES TIMEOUT 300)
