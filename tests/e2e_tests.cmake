# The assistant end to end (Windows builds).
if(WIN32)
  # The assistant end to end: stardust.exe against the simulated game, driven like a player.
  stardust_test_dir(e2e_win32_tests DIR e2e_win32 LIBS sd_overlay_win32 sd_vision_win32 sd_panel
                    WINDOWS_ONLY TIMEOUT 900)
  add_dependencies(e2e_win32_tests stardust stardust-simgame stardust-driver)
  set_tests_properties(e2e_win32_tests PROPERTIES RUN_SERIAL TRUE)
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
if(WIN32)
  # The assistant end to end on scaled displays; run on an X screen of their own (below).
  file(GLOB scaled_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e_scaled_win32/*.cpp)
  add_executable(e2e_scaled_win32_tests ${scaled_sources})
  stardust_code(e2e_scaled_win32_tests)
  target_link_libraries(e2e_scaled_win32_tests PRIVATE sd_overlay_win32 sd_vision_win32 sd_painter gmock gtest_main)
  add_dependencies(e2e_scaled_win32_tests stardust stardust-simgame stardust-driver)
endif()
if(WIN32 AND CMAKE_HOST_UNIX)
  add_test(NAME e2e_scaled_displays
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e_scaled_win32/run_scaled.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  set_tests_properties(e2e_scaled_displays PROPERTIES TIMEOUT 900 LABELS wine RUN_SERIAL TRUE)
endif()
if(WIN32)
  # The assistant end to end on two monitors; run in two X sessions of their own (below).
  file(GLOB monitors_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e_monitors_win32/*.cpp)
  add_executable(e2e_monitors_win32_tests ${monitors_sources})
  stardust_code(e2e_monitors_win32_tests)
  target_link_libraries(e2e_monitors_win32_tests PRIVATE sd_overlay_win32 sd_vision_win32 sd_analyser sd_painter
                                                         gmock gtest_main)
  add_dependencies(e2e_monitors_win32_tests stardust stardust-simgame stardust-driver)
endif()
if(WIN32 AND CMAKE_HOST_UNIX)
  add_test(NAME e2e_two_monitors
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e_monitors_win32/run_monitors.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  set_tests_properties(e2e_two_monitors PROPERTIES TIMEOUT 1200 LABELS wine RUN_SERIAL TRUE)
endif()
