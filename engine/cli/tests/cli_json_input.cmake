# Malformed or misshapen JSON given to a command ends with a message naming the file and
# exit status 1: never a crash, never a written workbook.
# (One call per case: CMake lists would split these texts at brackets.)
function(refuse name text)
  file(WRITE "${WORK}/${name}.json" "${text}")
  file(REMOVE "${WORK}/${name}.xlsx")
  execute_process(COMMAND "${CLI}" sheet write "${WORK}/${name}.json" "${WORK}/${name}.xlsx"
    ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 1 OR NOT err MATCHES "${name}\\.json: |${name}\\.json is not valid JSON"
     OR EXISTS "${WORK}/${name}.xlsx")
    message(FATAL_ERROR "${name}: status ${status}, message ${err}")
  endif()
endfunction()
refuse(truncated "{\"sheets\":[{\"name\":\"A\",\"rows\":[[1,2]")
refuse(trailing "{\"sheets\":[]} x")
refuse(bad-escape "{\"sheets\":[{\"name\":\"\\q\",\"rows\":[]}]}")
refuse(lone-surrogate "{\"sheets\":[{\"name\":\"\\ud800\",\"rows\":[]}]}")
refuse(empty "")
refuse(not-object "[1,2,3]")
refuse(sheets-not-array "{\"sheets\":5}")
refuse(name-not-text "{\"sheets\":[{\"name\":7,\"rows\":[]}]}")
refuse(row-not-array "{\"sheets\":[{\"name\":\"A\",\"rows\":[5]}]}")

# Deep nesting, cut off or complete, is input like any other: no stack exhaustion while
# parsing or freeing it.
string(REPEAT "[" 100000 open)
string(REPEAT "]" 100000 close)
refuse(deep-open "{\"sheets\":${open}")
file(WRITE "${WORK}/deep.json" "{\"sheets\":${open}${close}}")
execute_process(COMMAND "${CLI}" sheet write "${WORK}/deep.json" "${WORK}/deep.xlsx"
  ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "deep nesting: status ${status}, message ${err}")
endif()

# A sound file still writes, with a numeral too long for 64 bits read as a double.
file(WRITE "${WORK}/sound.json" "{\"sheets\":[{\"name\":\"A\",\"rows\":[[123456789012345678901234567890,\"x\"]]}]}")
execute_process(COMMAND "${CLI}" sheet write "${WORK}/sound.json" "${WORK}/sound.xlsx"
  OUTPUT_VARIABLE out RESULT_VARIABLE status)
execute_process(COMMAND "${CLI}" sheet dump "${WORK}/sound.xlsx" OUTPUT_VARIABLE dump)
if(NOT status EQUAL 0 OR NOT dump MATCHES "\\[1\\.2345678901234568e\\+29,\"x\"\\]")
  message(FATAL_ERROR "sound input: status ${status}, ${out}, ${dump}")
endif()
