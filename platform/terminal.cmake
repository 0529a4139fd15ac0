# The terminal seam of the capture program: the screen, the keyboard and the speaker.
add_library(platform_terminal
  ${CMAKE_CURRENT_LIST_DIR}/cell_rendering.cc
  ${CMAKE_CURRENT_LIST_DIR}/screen_capture.cc
  ${CMAKE_CURRENT_LIST_DIR}/sgr_rendition.cc
  ${CMAKE_CURRENT_LIST_DIR}/terminal_bell_speaker.cc
  ${CMAKE_CURRENT_LIST_DIR}/tmux_capture.cc
  ${CMAKE_CURRENT_LIST_DIR}/tty_device.cc
  ${CMAKE_CURRENT_LIST_DIR}/tty_keyboard.cc
  ${CMAKE_CURRENT_LIST_DIR}/tty_screen.cc
  ${CMAKE_CURRENT_LIST_DIR}/vcsa_snapshot.cc
  ${CMAKE_CURRENT_LIST_DIR}/virtual_console_capture.cc
  ${CMAKE_CURRENT_LIST_DIR}/virtual_console_speaker.cc
  ${CMAKE_CURRENT_LIST_DIR}/whole_file.cc
)
target_link_libraries(platform_terminal PUBLIC platform)
archive_warnings(platform_terminal)

# The in-memory screen, keyboard and speaker, linked only by tests.
add_library(platform_terminal_twins
  ${CMAKE_CURRENT_LIST_DIR}/memory_screen.cc
)
target_link_libraries(platform_terminal_twins PUBLIC platform)
archive_warnings(platform_terminal_twins)

add_executable(platform_terminal_test
  ${CMAKE_CURRENT_LIST_DIR}/cell_rendering_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/sgr_rendition_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/terminal_bell_speaker_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/tmux_capture_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/tty_device_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/tty_keyboard_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/tty_screen_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/vcsa_snapshot_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/virtual_console_capture_test.cc
)
target_link_libraries(platform_terminal_test PRIVATE platform_terminal Threads::Threads GTest::gtest_main)
archive_warnings(platform_terminal_test)
gtest_discover_tests(platform_terminal_test)
