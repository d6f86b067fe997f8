# Writes the text the built-in font is cut down to: every text of the program's
# table (engine/program_texts.h), one to a line.
#
# Usage: cmake -DTEXTS=<header> -DOUTPUT=<text file> -P subset_text.cmake
#
# A line of the table that carries a quote but is not a comment must be one text
# in the table's own form; anything else stops the build, since a text missed
# here would show as empty boxes.
if(NOT TEXTS OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DTEXTS=<header> -DOUTPUT=<text file> -P subset_text.cmake")
endif()
if(NOT EXISTS "${TEXTS}")
  message(FATAL_ERROR "subset_text.cmake: no such file: ${TEXTS}")
endif()

file(READ "${TEXTS}" content)
# Semicolons and brackets mean something to CMake's lists; they stand aside as
# control characters while the file is split into lines.
string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)
string(REPLACE ";" "${semicolon}" content "${content}")
string(REPLACE "[" "${open_bracket}" content "${content}")
string(REPLACE "]" "${close_bracket}" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

set(text_pattern "^inline constexpr std::string_view k[A-Za-z0-9]+ = \"([^\"]*)\"${semicolon}$")
set(subset_text "")
set(count 0)
set(line_number 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  if(NOT line MATCHES "\"" OR line MATCHES "^[ \t]*(//|#)")
    continue()
  endif()
  if(NOT line MATCHES "${text_pattern}")
    message(FATAL_ERROR "subset_text.cmake: ${TEXTS}:${line_number}: not one text of the form "
                        "inline constexpr std::string_view kName = \"...\";")
  endif()
  set(text "${CMAKE_MATCH_1}")
  string(FIND "${text}" "\\" escape)
  if(NOT escape EQUAL -1)
    message(FATAL_ERROR "subset_text.cmake: ${TEXTS}:${line_number}: a text with an escape, "
                        "which the font's cut would read as it stands")
  endif()
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open_bracket}" "[" text "${text}")
  string(REPLACE "${close_bracket}" "]" text "${text}")
  string(APPEND subset_text "${text}\n")
  math(EXPR count "${count} + 1")
endforeach()

if(count EQUAL 0)
  message(FATAL_ERROR "subset_text.cmake: no texts in ${TEXTS}")
endif()
file(WRITE "${OUTPUT}" "${subset_text}")
