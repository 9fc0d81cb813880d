# `cat` writes the bytes themselves; --json (before or after the operands) gives the JSON
# form with the same content.
function(run)
  execute_process(COMMAND "${CLI}" ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(status "${status}" PARENT_SCOPE)
endfunction()

# A ZIP entry: raw output equals the JSON form's text, byte for byte.
execute_process(COMMAND "${CLI}" zip cat "${XLSX}" "[Content_Types].xml"
  OUTPUT_FILE "${WORK}/types.xml" RESULT_VARIABLE status)
file(READ "${WORK}/types.xml" raw)
if(NOT status EQUAL 0 OR NOT raw MATCHES "^<\\?xml")
  message(FATAL_ERROR "zip cat: status ${status}, output begins ${raw}")
endif()
run(zip cat --json "${XLSX}" "[Content_Types].xml")
string(JSON text GET "${out}" text)
string(JSON size GET "${out}" size)
file(SIZE "${WORK}/types.xml" rawSize)
if(NOT status EQUAL 0 OR NOT text STREQUAL raw OR NOT size EQUAL rawSize)
  message(FATAL_ERROR "zip cat --json differs from the raw bytes: ${out}")
endif()

# A binary stream: raw output is the whole stream, BOF record first; the JSON form
# carries it as Base64 of the same size.
execute_process(COMMAND "${CLI}" cfb cat "${XLS}" workbook
  OUTPUT_FILE "${WORK}/Workbook.bin" RESULT_VARIABLE status)
file(SIZE "${WORK}/Workbook.bin" rawSize)
file(READ "${WORK}/Workbook.bin" head LIMIT 4 HEX)
run(cfb ls "${XLS}")
string(JSON count LENGTH "${out}" entries)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON path GET "${out}" entries ${i} path)
  if(path STREQUAL "Workbook")
    string(JSON listedSize GET "${out}" entries ${i} size)
  endif()
endforeach()
if(NOT status EQUAL 0 OR NOT head MATCHES "^0908" OR NOT rawSize EQUAL listedSize)
  message(FATAL_ERROR "cfb cat: status ${status}, ${rawSize} bytes (listed ${listedSize}), head ${head}")
endif()
run(cfb cat "${XLS}" Workbook --json)
string(JSON size GET "${out}" size)
string(JSON base64 GET "${out}" base64)
if(NOT status EQUAL 0 OR NOT size EQUAL rawSize OR NOT base64 MATCHES "^CQg")
  message(FATAL_ERROR "cfb cat --json: ${out}")
endif()

# Missing streams and entries fail with a message and nothing on standard output.
foreach(args "cfb;cat;${XLS};NoSuchStream" "zip;cat;${XLSX};no/such.xml" "zip;cat;${XLSX}")
  run(${args})
  if(status EQUAL 0 OR NOT out STREQUAL "" OR err STREQUAL "")
    message(FATAL_ERROR "${args}: status ${status}, output ${out}, message ${err}")
  endif()
endforeach()
