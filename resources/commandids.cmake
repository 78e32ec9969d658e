# Writes the command numbers of the command list (commands.inc) as #defines, the
# only form windres reads: cmake -DLIST=commands.inc -DOUT=commandids.h -P this.
# Every entry starts a line with its kind, Id and numbers; a line that starts
# like an entry but does not read as one stops the build.
file(STRINGS "${LIST}" lines)
set(text "// Written by the build from commands.inc for windres; do not edit.\n")
set(id "([A-Za-z0-9_]+)")
set(n " *([0-9]+)")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *(COMMAND|COMMAND_AS|COMMAND_UNNAMED|COMMAND_NO_ROW)\\(${id},${n}[,)]")
    string(APPEND text "#define CMD_${CMAKE_MATCH_2} ${CMAKE_MATCH_3}\n")
  elseif(line MATCHES "^ *COMMAND_RANGE\\(${id},${n},${n},")
    string(APPEND text "#define CMD_${CMAKE_MATCH_1}First ${CMAKE_MATCH_2}\n#define CMD_${CMAKE_MATCH_1}Last ${CMAKE_MATCH_3}\n")
  elseif(line MATCHES "^ *COMMAND_RANGE_AS\\(${id},${n},${n}, *${id},")
    string(APPEND text "#define CMD_${CMAKE_MATCH_1}First ${CMAKE_MATCH_2}\n#define CMD_${CMAKE_MATCH_1}Last ${CMAKE_MATCH_3}\n")
    string(APPEND text "#define CMD_${CMAKE_MATCH_4} ${CMAKE_MATCH_2}\n")
  elseif(line MATCHES "^ *COMMAND")
    message(FATAL_ERROR "${LIST}: not an entry of the command list: ${line}")
  endif()
endforeach()
file(WRITE "${OUT}" "${text}")
