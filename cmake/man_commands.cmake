# Writes the COMMANDS section of the man page for help2man's --include: the help of each command
# that `battlefx --help` lists, as the command prints it. Run as a script:
#
#   cmake -DTOOL=path/to/battlefx -DINCLUDE=packaging/battlefx.h2m -DOUTPUT=battlefx.h2m -P cmake/man_commands.cmake
#
# The output is INCLUDE followed by that section.
foreach(required TOOL INCLUDE OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "man_commands.cmake: ${required} is not set")
  endif()
endforeach()
execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE overview RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "man_commands.cmake: ${TOOL} --help failed")
endif()
string(FIND "${overview}" "Subcommands:\n" at)
string(SUBSTRING "${overview}" ${at} -1 listed)
string(REGEX MATCHALL "\n  [a-z]+" names "${listed}")
file(READ ${INCLUDE} section)
string(APPEND section "\n[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  execute_process(COMMAND ${TOOL} ${name} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "man_commands.cmake: ${TOOL} ${name} --help failed")
  endif()
  # roff: a backslash is \e, and a line may not begin with a dot or a quote.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
  string(APPEND section ".SS ${name}\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${section}")
