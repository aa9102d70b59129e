# Online configuration: plain logic natively and under Wine; on Windows also the real program
# against real servers on loopback (nginx and a hostile server started by the test script).
stardust_test_dir(online_tests DIR online LIBS sd_profile)
if(WIN32)
  # The program as shipped plus the test hooks (see test_hooks_win32.cpp).
  get_target_property(stardust_sources stardust SOURCES)
  get_target_property(stardust_libraries stardust LINK_LIBRARIES)
  get_target_property(stardust_dir stardust SOURCE_DIR)
  list(TRANSFORM stardust_sources PREPEND ${stardust_dir}/)
  add_executable(stardust-online-test WIN32 ${stardust_sources} online_win32/test_hooks_win32.cpp)
  stardust_code(stardust-online-test)
  target_link_libraries(stardust-online-test PRIVATE ${stardust_libraries})
  add_executable(online-probe online_win32/online_probe_win32.cpp)
  stardust_code(online-probe)
  target_link_libraries(online-probe PRIVATE user32)
  add_executable(trust-ca online_win32/trust_ca_win32.cpp)
  stardust_code(trust-ca)
  target_link_libraries(trust-ca PRIVATE crypt32 advapi32)

  # End to end under Wine against nginx and the hostile server on loopback ports.
  find_package(Python3 COMPONENTS Interpreter)
  foreach(group sources document upgrade refused https hostile)
    add_test(NAME online_e2e_${group}
             COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/online_win32/online_e2e.py ${group}
                     --exe $<TARGET_FILE:stardust-online-test> --driver $<TARGET_FILE:stardust-driver>
                     --probe $<TARGET_FILE:online-probe> --trust $<TARGET_FILE:trust-ca>
                     --wine ${CMAKE_SOURCE_DIR}/tools/wine-exec.sh)
    # Real windows and the single-instance marker: nothing else may run beside it.
    set_tests_properties(online_e2e_${group} PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE LABELS "wine;online")
  endforeach()
  add_dependencies(stardust-online-test online-probe trust-ca stardust-driver)
endif()
# The CONFIG.xml checker: its logic, and the program on the packaged sample and on bad input.
stardust_test_dir(configcheck_tests DIR configcheck LIBS sd_configcheck)
target_compile_definitions(configcheck_tests PRIVATE STARDUST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
find_package(Python3 COMPONENTS Interpreter)
if(WIN32)
  set(configcheck_runner --wine ${CMAKE_SOURCE_DIR}/tools/wine-exec.sh)
endif()
add_test(NAME configcheck_command_line
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/configcheck/cli_test.py ${configcheck_runner}
                 $<TARGET_FILE:stardust-configcheck> ${CMAKE_SOURCE_DIR})
if(WIN32)
  set_tests_properties(configcheck_command_line PROPERTIES LABELS wine)
endif()
# The build's addresses of the configuration sources, plain and with STARDUST_HTTPS.
add_test(NAME config_sources_cmake COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_SOURCE_DIR}/profile/config_sources_test.cmake)
