# Reads what loadmsg stores back with dBase readers that share no code with it: python3-dbfread,
# python3-dbf, and pgdbf loaded into a private PostgreSQL server. A missing reader skips the test
# (exit 77), or fails it when CI=true. Debian installs those Python modules for its own python3.
if(NOT SYSTEM_PYTHON)
  find_program(SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
endif()
add_test(NAME interop_readers
         COMMAND ${SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/interop_test.py $<TARGET_FILE:loadmsg>
                 ${PROJECT_SOURCE_DIR}/samples/sample_export.txt)
set_tests_properties(interop_readers PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
