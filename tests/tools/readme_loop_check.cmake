# The code that docs/embedding.md shows compiles against the public headers, and is the example
# client's, word for word, so that the two cannot drift apart. SNIPPET names the code block:
#   loop   the battle loop, the block that begins with "// One action as the battle logic", from
#          examples/minimal_client/main.cpp, put after declarations of the client's battle logic;
#   stage  the client's stage test, the block that begins with "// The hero at x 200", from
#          examples/minimal_client/stage_test.cpp, put after its includes and its expect and near.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DSNIPPET=loop|stage -P readme_loop_check.cmake
if(NOT DEFINED SNIPPET)
  set(SNIPPET loop)
endif()
if(SNIPPET STREQUAL "loop")
  set(first "// One action as the battle logic")
  set(example "examples/minimal_client/main.cpp")
  set(what "the battle loop")
  set(preamble "#include <battlefx/registry.hpp>
#include <algorithm>
#include <span>
#include <string>
#include <vector>
void applyAt(double t, battlefx::Actor unit, battlefx::EventType type, double amount, const std::string& buff);
double amountOf(const std::string& buff, battlefx::Actor unit);
")
elseif(SNIPPET STREQUAL "stage")
  set(first "// The hero at x 200")
  set(example "examples/minimal_client/stage_test.cpp")
  set(what "the stage test")
  set(preamble "#include <battlefx/stage/recording_host.hpp>
#include <string_view>
#include <utility>
#include <variant>
namespace stage = battlefx::stage;
void expect(bool ok, std::string_view what);
bool near(double a, double b);
")
else()
  message(FATAL_ERROR "SNIPPET is loop or stage, not '${SNIPPET}'")
endif()

file(READ "${SOURCE_DIR}/docs/embedding.md" readme)
string(FIND "${readme}" "```cpp\n${first}" begin)
if(begin EQUAL -1)
  message(FATAL_ERROR "docs/embedding.md shows no ${what}")
endif()
math(EXPR begin "${begin} + 7")
string(SUBSTRING "${readme}" ${begin} -1 rest)
string(FIND "${rest}" "```" end)
string(SUBSTRING "${rest}" 0 ${end} code)
file(READ "${SOURCE_DIR}/${example}" example_text)
string(FIND "${example_text}" "${code}" inExample)
if(inExample EQUAL -1)
  message(FATAL_ERROR "${what} of docs/embedding.md is not the one of ${example}")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/readme_${SNIPPET}.cpp" "${preamble}${code}")
execute_process(COMMAND "${CXX}" -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I${SOURCE_DIR}/include
                        "${WORK_DIR}/readme_${SNIPPET}.cpp"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${what} of docs/embedding.md does not compile")
endif()
