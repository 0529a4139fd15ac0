# The settings file: reading and writing profile files, and loading SNAPMSG.INI.
target_sources(settings PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/profile_line.cc
  ${CMAKE_CURRENT_LIST_DIR}/profile_reader.cc
  ${CMAKE_CURRENT_LIST_DIR}/profile_text_writer.cc
  ${CMAKE_CURRENT_LIST_DIR}/profile_writer.cc
  ${CMAKE_CURRENT_LIST_DIR}/settings_load.cc
)

target_sources(settings_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/profile_reader_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/profile_writer_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/settings_load_test.cc
)
