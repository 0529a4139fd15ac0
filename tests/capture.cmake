# snapmsg in a real terminal: a private tmux server runs a stand-in editor that starts snapmsg, and
# python3-dbfread reads the stored message back. Without tmux or dbfread the test skips (exit 77),
# or fails when CI=true.
if(NOT SYSTEM_PYTHON)
  find_program(SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
endif()
add_test(NAME snapmsg_end_to_end
         COMMAND ${SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/capture_e2e_test.py $<TARGET_FILE:snapmsg>)
set_tests_properties(snapmsg_end_to_end PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
