# Installs the library into a scratch prefix and builds a small client against it with
# find_package(battlefx), as a game client would.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/lib -G Ninja
                  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX}
                  -DBATTLEFX_BUILD_TESTS=OFF -DBATTLEFX_BUILD_TOOLS=OFF -DBATTLEFX_INSTALL=ON
                  -DCMAKE_INSTALL_PREFIX=${WORK_DIR}/prefix
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring the library failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/lib --target install -j 2 RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "installing the library failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/client -B ${WORK_DIR}/client -G Ninja
                  -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring the client with find_package(battlefx) failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/client RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the client failed")
endif()
execute_process(COMMAND ${WORK_DIR}/client/client RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "skill_common 3")
  message(FATAL_ERROR "the client did not run as expected: ${rc} ${out}")
endif()
