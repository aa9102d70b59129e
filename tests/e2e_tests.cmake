# The assistant end to end (Windows builds).
if(WIN32 AND TARGET stardust)
  # The assistant end to end: stardust.exe against the simulated game, driven like a player.
  stardust_test_dir(e2e_win32_tests DIR e2e_win32 LIBS sd_overlay_win32 sd_vision_win32 sd_panel
                    WINDOWS_ONLY TIMEOUT 900)
  add_dependencies(e2e_win32_tests stardust stardust-simgame)
  set_tests_properties(e2e_win32_tests PROPERTIES RUN_SERIAL TRUE)
endif()
