# The word commands from a shell: `word blocks` prints the expected JSON; a file it cannot
# read and an item list it cannot parse fail with a message and a non-zero status.
execute_process(COMMAND "${CLI}" word blocks "${DOC}" OUTPUT_VARIABLE out RESULT_VARIABLE status)
file(READ "${EXPECTED}" expected)
if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "word blocks gave (${status}):\n${out}\nexpected:\n${expected}")
endif()
execute_process(COMMAND "${CLI}" word blocks "${EXPECTED}" ERROR_VARIABLE error RESULT_VARIABLE status)
if(status EQUAL 0 OR NOT error MATCHES "orvane-engine: ")
  message(FATAL_ERROR "a JSON file read as .doc: status ${status}, message ${error}")
endif()
file(WRITE "${WORK}/bad-items.json" "[{\"kind\":\"picture\"}]")
execute_process(COMMAND "${CLI}" word write "${WORK}/bad-items.json" "${WORK}/bad.docx"
  ERROR_VARIABLE error RESULT_VARIABLE status)
if(status EQUAL 0 OR NOT error MATCHES "kind" OR EXISTS "${WORK}/bad.docx")
  message(FATAL_ERROR "a bad item list: status ${status}, message ${error}")
endif()
