# Writes a C++ source that holds a text file as a string, for a command that must carry the
# file inside itself (the page of `battlefx view`). Run as a script:
#
#   cmake -DINPUT=page.html -DOUTPUT=page_template.cpp -DNAMESPACE=battlefx::stage
#         -DFUNCTION=pageTemplate -P cmake/embed.cmake
#
# The output defines `std::string_view NAMESPACE::FUNCTION() noexcept`. A line
# "@@inline NAME@@" in INPUT stands for the whole of the file NAME (beside INPUT) without its
# last line break, so that a page's style and script are written as files of their own and still
# end up inlined in the one page. Carriage returns are dropped, so that a checkout with CRLF line
# ends embeds the same bytes. The text goes in as a byte array: no string literal limit applies
# and no character of it needs escaping.
foreach(required INPUT OUTPUT NAMESPACE FUNCTION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "embed.cmake: ${required} is not set")
  endif()
endforeach()

get_filename_component(folder "${INPUT}" DIRECTORY)
file(READ "${INPUT}" text)
string(REPLACE "\r" "" text "${text}")

string(REGEX MATCHALL "@@inline [^@\n]+@@" inlines "${text}")
foreach(marker IN LISTS inlines)
  string(REGEX REPLACE "^@@inline ([^@\n]+)@@$" "\\1" name "${marker}")
  set(part_file "${folder}/${name}")
  if(NOT EXISTS "${part_file}")
    message(FATAL_ERROR "embed.cmake: ${INPUT} inlines ${name}, which does not exist")
  endif()
  file(READ "${part_file}" part)
  string(REPLACE "\r" "" part "${part}")
  string(REGEX REPLACE "\n$" "" part "${part}")
  # Inlined into <style> or <script>, these would end the element early or change how the
  # browser reads the rest of the page.
  string(TOLOWER "${part}" lower)
  foreach(closing "</style" "</script" "<!--")
    string(FIND "${lower}" "${closing}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "embed.cmake: ${part_file} holds \"${closing}\", which would end its element in the page")
    endif()
  endforeach()
  string(FIND "${text}" "${marker}" first)
  string(FIND "${text}" "${marker}" last REVERSE)
  if(NOT first EQUAL last)
    message(FATAL_ERROR "embed.cmake: ${INPUT} inlines ${name} more than once")
  endif()
  string(REPLACE "${marker}" "${part}" text "${text}")
endforeach()

if(text STREQUAL "")
  message(FATAL_ERROR "embed.cmake: ${INPUT} is empty")
endif()

# The assembled text goes to a file beside the source and is read back as bytes.
file(WRITE "${OUTPUT}.txt" "${text}")
file(READ "${OUTPUT}.txt" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REPEAT "[0-9a-f][0-9a-f]" 20 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")

get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}"
"// Written by cmake/embed.cmake from ${input_name}; edit that file, not this one.
#include <string_view>

namespace ${NAMESPACE} {

namespace {

constexpr char kText[${size}] = {
    ${bytes}
};

}  // namespace

std::string_view ${FUNCTION}() noexcept { return {kText, sizeof kText}; }

}  // namespace ${NAMESPACE}
")
