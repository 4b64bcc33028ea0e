# Installs the library into a scratch prefix and builds two clients against it with
# find_package(battlefx), as a game client would: one that uses only the library, built where
# nlohmann_json can be neither found nor included, and one that uses the JSON facility. Each
# installed header of battlefx::stage compiles alone from the prefix. The example client and its
# stage test are built against the prefix and beside battlefx's source, and run.
file(REMOVE_RECURSE ${WORK_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc)
    message(FATAL_ERROR "${what} failed:\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run("configuring the library"
    ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/lib -G Ninja
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX}
    -DBATTLEFX_BUILD_TESTS=OFF -DBATTLEFX_BUILD_TOOLS=OFF -DBATTLEFX_INSTALL=ON
    -DCMAKE_INSTALL_PREFIX=${WORK_DIR}/prefix)
run("installing the library" ${CMAKE_COMMAND} --build ${WORK_DIR}/lib --target install -j 2)

# The headers are battlefx's only: none of the source tree's own (stage/…) is installed, and each
# header of battlefx::stage compiles with nothing but the prefix and the system's nlohmann_json.
file(GLOB installed RELATIVE ${WORK_DIR}/prefix/include ${WORK_DIR}/prefix/include/*)
if(NOT installed STREQUAL "battlefx")
  message(FATAL_ERROR "the prefix's include directory holds more than battlefx/: ${installed}")
endif()
file(GLOB stage_headers RELATIVE ${WORK_DIR}/prefix/include/battlefx/stage ${WORK_DIR}/prefix/include/battlefx/stage/*)
list(SORT stage_headers)
if(NOT stage_headers STREQUAL "recording_host.hpp;scene.hpp;trace.hpp")
  message(FATAL_ERROR "the installed headers of battlefx::stage are not the expected ones: ${stage_headers}")
endif()
foreach(header ${stage_headers})
  file(WRITE ${WORK_DIR}/headers/${header}.cpp "#include <battlefx/stage/${header}>\n")
  run("compiling <battlefx/stage/${header}> alone from the prefix"
      ${CXX} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${WORK_DIR}/prefix/include ${WORK_DIR}/headers/${header}.cpp)
endforeach()

run("configuring the client with find_package(battlefx) and no nlohmann_json"
    ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/client -B ${WORK_DIR}/client -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
    -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON)
run("building the client" ${CMAKE_COMMAND} --build ${WORK_DIR}/client)
run("running the client" ${WORK_DIR}/client/client)
if(NOT out MATCHES "skill_common 3" OR NOT out MATCHES "\\[\"n\"\\]=2")
  message(FATAL_ERROR "the client did not print what was expected: ${out}")
endif()

run("configuring the JSON client with find_package(battlefx COMPONENTS json)"
    ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/json_client -B ${WORK_DIR}/json_client -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
run("building the JSON client" ${CMAKE_COMMAND} --build ${WORK_DIR}/json_client)
run("running the JSON client" ${WORK_DIR}/json_client/json_client)
if(NOT out MATCHES "\"920010\"")
  message(FATAL_ERROR "the JSON client did not print what was expected: ${out}")
endif()

# The complete minimal client of examples/, against the installed package and, as a project that
# holds battlefx's source, through add_subdirectory.
run("configuring the example with find_package(battlefx)"
    ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/minimal_client -B ${WORK_DIR}/example -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
run("building the example" ${CMAKE_COMMAND} --build ${WORK_DIR}/example)
# Asked for as a component, battlefx::stage needs nlohmann_json: the package config requires it, so
# where it may not be looked for, find_package fails on it.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/minimal_client -B ${WORK_DIR}/example_no_json -G Ninja
                  -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
                  -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc OR NOT "${out}${err}" MATCHES "nlohmann_json")
  message(FATAL_ERROR "find_package(battlefx COMPONENTS stage) without nlohmann_json did not fail on it (${rc}):\n${out}\n${err}")
endif()
run("running the example" ${WORK_DIR}/example/battlefx_minimal_client)
if(NOT out MATCHES "battle ends at 2.6; HP hero 930, foe 880")
  message(FATAL_ERROR "the example did not print what was expected: ${out}")
endif()
run("running the example's stage test" ${WORK_DIR}/example/battlefx_minimal_client_stage_test)
if(NOT out MATCHES "stage test passed")
  message(FATAL_ERROR "the example's stage test did not print what was expected: ${out}")
endif()
run("configuring the example beside battlefx's source"
    ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/subdirectory -B ${WORK_DIR}/subdirectory -G Ninja
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX} -DBATTLEFX_SOURCE_DIR=${SOURCE_DIR})
run("building the example beside battlefx's source" ${CMAKE_COMMAND} --build ${WORK_DIR}/subdirectory -j 2)
run("running the example built beside battlefx's source" ${WORK_DIR}/subdirectory/example/battlefx_minimal_client)
if(NOT out MATCHES "battle ends at 2.6; HP hero 930, foe 880")
  message(FATAL_ERROR "the example built with add_subdirectory did not print what was expected: ${out}")
endif()
run("running the example's stage test built beside battlefx's source"
    ${WORK_DIR}/subdirectory/example/battlefx_minimal_client_stage_test)
if(NOT out MATCHES "stage test passed")
  message(FATAL_ERROR "the example's stage test built with add_subdirectory did not print what was expected: ${out}")
endif()
