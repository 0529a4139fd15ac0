# Reads what loadmsg stores back with dBase readers that share no code with it: python3-dbfread,
# python3-dbf, and pgdbf loaded into a private PostgreSQL server. A missing reader skips the test
# (exit 77), or fails it when CI=true. Debian installs those Python modules for its own python3.
set(INTEROP_PYTHON /usr/bin/python3 CACHE FILEPATH "Python interpreter that has python3-dbfread and python3-dbf")
add_test(NAME interop_readers
         COMMAND ${INTEROP_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/interop_test.py $<TARGET_FILE:loadmsg>
                 ${PROJECT_SOURCE_DIR}/samples/sample_export.txt)
set_tests_properties(interop_readers PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
