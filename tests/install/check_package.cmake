# Builds the Debian package as a release would (a Release build and cpack -G DEB), unpacks it into a
# scratch root with dpkg -x, and builds the small client, the JSON client and the example client's
# stage test against the unpacked files with find_package(battlefx); then runs the packaged
# command's --version, and looks for what a user of the command finds beside it: the man page, the
# bash completion and /usr/share/doc/battlefx. The package is one (no -dev split): the libraries,
# the headers and the package config are in it, in the multiarch directory.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G Ninja
                  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX}
                  -DBATTLEFX_BUILD_TESTS=OFF -DBATTLEFX_BUILD_TOOLS=ON -DBATTLEFX_INSTALL=ON
                  -DCMAKE_INSTALL_PREFIX=/usr
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring the release build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build -j 2 RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the release build failed")
endif()
execute_process(COMMAND ${CPACK} -G DEB WORKING_DIRECTORY ${WORK_DIR}/build RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "cpack -G DEB failed")
endif()
file(GLOB debs ${WORK_DIR}/build/battlefx_${VERSION}_*.deb)
list(LENGTH debs n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one battlefx_${VERSION}_*.deb, found: ${debs}")
endif()
execute_process(COMMAND dpkg-deb --field ${debs} Package Version Depends OUTPUT_VARIABLE fields RESULT_VARIABLE rc)
if(rc OR NOT fields MATCHES "Version: ${VERSION}" OR NOT fields MATCHES "nlohmann-json3-dev")
  message(FATAL_ERROR "unexpected package fields:\n${fields}")
endif()
execute_process(COMMAND dpkg -x ${debs} ${WORK_DIR}/root RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "dpkg -x failed")
endif()
# The libraries and the package config in the multiarch directory, as Debian's own libraries.
execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc AND multiarch)
  foreach(file libbattlefx.a libbattlefx_json.a libbattlefx_stage.a cmake/battlefx/battlefxConfig.cmake
               cmake/battlefx/battlefxStageTargets.cmake)
    if(NOT EXISTS ${WORK_DIR}/root/usr/lib/${multiarch}/${file})
      message(FATAL_ERROR "the package holds no usr/lib/${multiarch}/${file}")
    endif()
  endforeach()
endif()
# battlefx::stage's headers.
foreach(header recording_host.hpp scene.hpp trace.hpp)
  if(NOT EXISTS ${WORK_DIR}/root/usr/include/battlefx/stage/${header})
    message(FATAL_ERROR "the package holds no usr/include/battlefx/stage/${header}")
  endif()
endforeach()
execute_process(COMMAND ${WORK_DIR}/root/usr/bin/battlefx --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(rc OR NOT out MATCHES "^${VERSION}")
  message(FATAL_ERROR "the packaged command's --version printed '${out}' (${rc})")
endif()
# The man page, when the build machine has help2man (scripts/setup.sh installs it).
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(man ${WORK_DIR}/root/usr/share/man/man1/battlefx.1)
  if(NOT EXISTS ${man})
    message(FATAL_ERROR "the package holds no man page usr/share/man/man1/battlefx.1")
  endif()
  file(READ ${man} page)
  foreach(part ".TH BATTLEFX \"1\"" "${VERSION}" "EXIT STATUS" "battlefx help scene")
    string(FIND "${page}" "${part}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the man page lacks '${part}':\n${page}")
    endif()
  endforeach()
endif()
# The bash completion completes the commands, a command's options and the registered names.
set(completion ${WORK_DIR}/root/usr/share/bash-completion/completions/battlefx)
if(NOT EXISTS ${completion})
  message(FATAL_ERROR "the package holds no bash completion usr/share/bash-completion/completions/battlefx")
endif()
find_program(BASH bash)
if(BASH)
  foreach(check "play;ac_|ac_0" "check;--a|--all" "value;w|write" "list;--lo|--long" "help;sc|scene" "sc|scene")
    string(REPLACE "|" ";" parts "${check}")
    list(POP_BACK parts want)
    execute_process(COMMAND ${BASH} ${SOURCE_DIR}/tests/install/complete.sh ${completion} battlefx ${parts}
                    OUTPUT_VARIABLE words RESULT_VARIABLE rc)
    if(rc OR NOT words MATCHES "(^|\n)${want}\n")
      message(FATAL_ERROR "completing 'battlefx ${parts}' offered no ${want}:\n${words}")
    endif()
  endforeach()
endif()
# /usr/share/doc/battlefx: the copyright, the changelog and the reference pages.
foreach(doc copyright changelog README.md command.md scene-and-script.md value-text.md embedding.md)
  if(NOT EXISTS ${WORK_DIR}/root/usr/share/doc/battlefx/${doc})
    message(FATAL_ERROR "the package holds no usr/share/doc/battlefx/${doc}")
  endif()
endforeach()
# Configures and builds the project in SOURCE against the unpacked package (with any further
# configure arguments), runs PROGRAM of it, and requires its output to match EXPECTED.
function(run_against_package what source build program expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G Ninja
                    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${WORK_DIR}/root/usr ${ARGN}
                  RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "configuring ${what} against the unpacked package failed")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "building ${what} against the unpacked package failed")
  endif()
  execute_process(COMMAND ${build}/${program} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "${expected}")
    message(FATAL_ERROR "${what} built against the package did not run as expected: ${rc} ${out}${err}")
  endif()
endfunction()
run_against_package("the client" ${SOURCE_DIR}/tests/install/client ${WORK_DIR}/client client "skill_common 3"
                    -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON)
run_against_package("the JSON client" ${SOURCE_DIR}/tests/install/json_client ${WORK_DIR}/json_client json_client
                    "\"920010\"")
# The example client's stage test: battlefx::stage from the package, run.
run_against_package("the example's stage test" ${SOURCE_DIR}/examples/minimal_client ${WORK_DIR}/example
                    battlefx_minimal_client_stage_test "stage test passed")
