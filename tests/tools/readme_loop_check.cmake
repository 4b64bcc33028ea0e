# The client's battle loop that docs/embedding.md shows as the embedding example compiles against
# the public headers: the code block that begins with "// One action as the battle logic" is taken
# out of the page, put after declarations of the client's own battle logic, and compiled.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -P readme_loop_check.cmake
file(READ "${SOURCE_DIR}/docs/embedding.md" readme)
string(FIND "${readme}" "```cpp\n// One action as the battle logic" begin)
if(begin EQUAL -1)
  message(FATAL_ERROR "docs/embedding.md shows no battle loop")
endif()
math(EXPR begin "${begin} + 7")
string(SUBSTRING "${readme}" ${begin} -1 rest)
string(FIND "${rest}" "```" end)
string(SUBSTRING "${rest}" 0 ${end} loop)
# The page's loop is the example client's, word for word, so that the two cannot drift apart.
file(READ "${SOURCE_DIR}/examples/minimal_client/main.cpp" example)
string(FIND "${example}" "${loop}" inExample)
if(inExample EQUAL -1)
  message(FATAL_ERROR "the battle loop of docs/embedding.md is not the one of examples/minimal_client/main.cpp")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/readme_loop.cpp" "#include <battlefx/registry.hpp>
#include <algorithm>
#include <span>
#include <string>
#include <vector>
void applyAt(double t, battlefx::Actor unit, battlefx::EventType type, double amount, const std::string& buff);
double amountOf(const std::string& buff, battlefx::Actor unit);
${loop}")
execute_process(COMMAND "${CXX}" -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I${SOURCE_DIR}/include
                        "${WORK_DIR}/readme_loop.cpp"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the battle loop of docs/embedding.md does not compile")
endif()
