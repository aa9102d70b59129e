# The assistant end to end (Windows builds).
if(WIN32)
  # The assistant end to end: stardust.exe against the simulated game, driven like a player.
  stardust_test_dir(e2e_win32_tests DIR e2e_win32 LIBS sd_overlay_win32 sd_vision_win32 sd_panel
                    WINDOWS_ONLY TIMEOUT 900)
  add_dependencies(e2e_win32_tests stardust stardust-simgame stardust-driver)
  set_tests_properties(e2e_win32_tests PROPERTIES RUN_SERIAL TRUE)
endif()
if(WIN32)
  # The guide's settings end to end: schemes and widths against the analyser, click-through
  # against the simulated game's clicks, the settings window by keyboard.
  stardust_test_dir(e2e_guide_win32_tests DIR e2e_guide_win32 LIBS sd_overlay_win32 sd_vision_win32 sd_analyser
                    sd_painter WINDOWS_ONLY TIMEOUT 900)
  add_dependencies(e2e_guide_win32_tests stardust stardust-simgame stardust-driver)
  set_tests_properties(e2e_guide_win32_tests PROPERTIES RUN_SERIAL TRUE)
endif()
if(WIN32 AND CMAKE_HOST_UNIX)
  # Start refused on a 16-bit screen and below 1024 x 768: X servers of those kinds.
  add_test(NAME e2e_start_checks
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e_win32/start_checks.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  set_tests_properties(e2e_start_checks PROPERTIES TIMEOUT 600 LABELS wine)
endif()
if(WIN32)
  # The control panel in this process, inside the real main window.
  stardust_test_dir(panel_win32_tests DIR panel_win32 LIBS sd_panel_win32 sd_res WINDOWS_ONLY TIMEOUT 300)
  set_tests_properties(panel_win32_tests PROPERTIES RUN_SERIAL TRUE)
endif()
# An end-to-end program (every *.cpp of DIR) against the real stardust.exe, run by SCRIPT of
# DIR in X sessions of its own: a screen of another size or several monitors, each with a Wine
# prefix of its own (Wine keeps the display of a prefix's first program).
#   stardust_session_e2e(TEST_NAME DIR SCRIPT TIMEOUT LIBS...)
function(stardust_session_e2e test dir script timeout)
  if(NOT WIN32)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  add_executable(${dir}_tests ${sources})
  stardust_code(${dir}_tests)
  target_link_libraries(${dir}_tests PRIVATE ${ARGN} gmock gtest_main)
  add_dependencies(${dir}_tests stardust stardust-simgame stardust-driver)
  if(CMAKE_HOST_UNIX)
    add_test(NAME ${test} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${script} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout} LABELS wine RUN_SERIAL TRUE)
  endif()
endfunction()
# On scaled displays, on one large screen.
stardust_session_e2e(e2e_scaled_displays e2e_scaled_win32 run_scaled.sh 900 sd_overlay_win32 sd_vision_win32 sd_painter)
# On two monitors, the second left of the primary one and right of it.
stardust_session_e2e(e2e_two_monitors e2e_monitors_win32 run_monitors.sh 1200
                     sd_overlay_win32 sd_vision_win32 sd_analyser sd_painter)
