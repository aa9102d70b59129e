# Tests of the application side: settings and log file, resources, application shell.
if(TARGET sd_profile)
  stardust_test_dir(profile_tests DIR profile LIBS sd_profile)
endif()
if(WIN32 AND TARGET sd_profile_win32)
  # A second writer process for the log-file test.
  add_executable(log_writer helpers/log_writer.cpp)
  stardust_code(log_writer)
  target_link_libraries(log_writer PRIVATE sd_profile_win32)
  stardust_test_dir(profile_win32_tests DIR profile_win32 LIBS sd_profile_win32 WINDOWS_ONLY)
  add_dependencies(profile_win32_tests log_writer)
endif()
