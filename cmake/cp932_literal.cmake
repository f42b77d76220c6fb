# The banner's texts are given in UTF-8, where the project is configured,
# and printed in the report's Shift-JIS (code page 932). This turns one of
# them into C string literals of its CP932 bytes: ASCII stays readable, each
# run of other bytes is written as escapes in a literal of its own (a hex
# escape would swallow a letter after it). A text that is not UTF-8, holds a
# control character or has a character without a CP932 form stops the
# configuration with a message that names it.
#
# As a script, for the tests: cmake -DNAME=... -DTEXT=... -P cp932_literal.cmake
# prints the literals, or fails with the message.

# The code point of one UTF-8 character, given as its bytes in hex, as U+XXXX.
function(_navlog_code_point hex out_var)
  string(LENGTH "${hex}" length)
  math(EXPR count "${length} / 2")
  string(SUBSTRING "${hex}" 0 2 lead)
  if(count EQUAL 1)
    math(EXPR cp "0x${lead}")
  else()
    math(EXPR cp "0x${lead} & (0x7F >> ${count})")
    math(EXPR last "${count} - 1")
    foreach(i RANGE 1 ${last})
      math(EXPR at "${i} * 2")
      string(SUBSTRING "${hex}" ${at} 2 byte)
      math(EXPR cp "(${cp} << 6) | (0x${byte} & 0x3F)")
    endforeach()
  endif()
  math(EXPR cp "${cp}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${cp}" 2 -1 digits)
  string(TOUPPER "${digits}" digits)
  string(LENGTH "${digits}" length)
  while(length LESS 4)
    string(PREPEND digits "0")
    math(EXPR length "${length} + 1")
  endwhile()
  set(${out_var} "U+${digits}" PARENT_SCOPE)
endfunction()

# Splits the text's bytes (in hex) into UTF-8 characters: sets out_var to
# their hex forms, a list, or fails naming the offset of a byte that does
# not belong.
function(_navlog_utf8_characters name hex out_var)
  string(LENGTH "${hex}" length)
  set(characters "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 2 lead)
    math(EXPR byte "0x${lead}")
    math(EXPR offset "${at} / 2")
    if(byte LESS 0x20 OR byte EQUAL 0x7F)
      message(FATAL_ERROR "${name} holds a control character (byte ${offset}); "
                          "the banner prints it on one line")
    elseif(byte LESS 0x80)
      set(count 1)
    elseif(byte GREATER_EQUAL 0xC2 AND byte LESS 0xE0)
      set(count 2)
    elseif(byte GREATER_EQUAL 0xE0 AND byte LESS 0xF0)
      set(count 3)
    elseif(byte GREATER_EQUAL 0xF0 AND byte LESS 0xF5)
      set(count 4)
    else()
      message(FATAL_ERROR "${name} is not UTF-8 text (byte ${offset})")
    endif()
    math(EXPR digits "${count} * 2")
    math(EXPR end "${at} + ${digits}")
    if(end GREATER length)
      message(FATAL_ERROR "${name} is not UTF-8 text (byte ${offset})")
    endif()
    string(SUBSTRING "${hex}" ${at} ${digits} character)
    math(EXPR next "${at} + 2")
    while(next LESS end)
      string(SUBSTRING "${hex}" ${next} 2 continuation)
      math(EXPR byte "0x${continuation}")
      if(byte LESS 0x80 OR byte GREATER 0xBF)
        message(FATAL_ERROR "${name} is not UTF-8 text (byte ${offset})")
      endif()
      math(EXPR next "${next} + 2")
    endwhile()
    list(APPEND characters "${character}")
    set(at ${end})
  endwhile()
  set(${out_var} "${characters}" PARENT_SCOPE)
endfunction()

# Sets out_var to the C string literals of text's CP932 bytes; name is what
# a message calls the text.
function(navlog_cp932_literal name text out_var)
  string(HEX "${text}" hex)
  _navlog_utf8_characters("${name}" "${hex}" characters)

  # glibc's converter knows code page 932 by that name; it is part of every
  # Debian system (libc-bin).
  find_program(NAVLOG_ICONV iconv)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/cp932_literal)
  file(MAKE_DIRECTORY ${work})
  set(sjis_hex "")
  set(offset 0)
  foreach(character IN LISTS characters)
    string(LENGTH "${character}" length)
    math(EXPR bytes "${length} / 2")
    string(SUBSTRING "${text}" ${offset} ${bytes} readable)
    math(EXPR offset "${offset} + ${bytes}")
    if(bytes EQUAL 1)
      string(APPEND sjis_hex "${character}")
      continue()
    endif()
    _navlog_code_point("${character}" code_point)
    if(NOT NAVLOG_ICONV)
      message(FATAL_ERROR "${name}: iconv is needed to put '${readable}' (${code_point}) "
                          "in Shift-JIS")
    endif()
    # One character at a time, so that the message can name the one that
    # has no CP932 form.
    file(WRITE ${work}/in "${readable}")
    execute_process(COMMAND ${NAVLOG_ICONV} -f UTF-8 -t CP932 ${work}/in
                    OUTPUT_FILE ${work}/out RESULT_VARIABLE failed ERROR_QUIET)
    file(READ ${work}/out converted HEX)
    if(failed OR converted STREQUAL "")
      message(FATAL_ERROR "${name}: the character '${readable}' (${code_point}) has no "
                          "Shift-JIS (code page 932) form")
    endif()
    string(APPEND sjis_hex "${converted}")
  endforeach()

  # The literals: readable ASCII, and escapes for the rest.
  string(TOUPPER "${sjis_hex}" sjis_hex)
  string(LENGTH "${sjis_hex}" length)
  set(literals "")
  set(run "")
  set(run_escaped "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${sjis_hex}" ${at} 2 pair)
    math(EXPR byte "0x${pair}")
    # The second byte of a double-byte character can be ASCII (0x40-0x7E):
    # it belongs to the escapes of its character.
    if(byte GREATER_EQUAL 0x80)
      set(escaped TRUE)
      set(piece "\\x${pair}")
      if((byte GREATER_EQUAL 0x81 AND byte LESS_EQUAL 0x9F) OR
         (byte GREATER_EQUAL 0xE0 AND byte LESS_EQUAL 0xFC))
        math(EXPR trail_at "${at} + 2")
        string(SUBSTRING "${sjis_hex}" ${trail_at} 2 trail)
        string(APPEND piece "\\x${trail}")
        math(EXPR at "${at} + 2")
      endif()
    else()
      set(escaped FALSE)
      string(ASCII ${byte} piece)
      if(piece STREQUAL "\"" OR piece STREQUAL "\\")
        set(piece "\\${piece}")
      endif()
    endif()
    if(NOT run STREQUAL "" AND NOT escaped STREQUAL run_escaped)
      list(APPEND literals "\"${run}\"")
      set(run "")
    endif()
    string(APPEND run "${piece}")
    set(run_escaped ${escaped})
    math(EXPR at "${at} + 2")
  endwhile()
  if(NOT run STREQUAL "" OR literals STREQUAL "")
    list(APPEND literals "\"${run}\"")
  endif()
  list(JOIN literals " " joined)
  set(${out_var} "${joined}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(CMAKE_CURRENT_BINARY_DIR ${WORK})
  navlog_cp932_literal("${NAME}" "${TEXT}" literal)
  message("${literal}")
endif()
