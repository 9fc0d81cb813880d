# `ppt text` prints the size and the slides' lines of a LibreOffice deck; a compound file
# without a presentation stream fails with the reader's message and a non-zero status.
execute_process(COMMAND "${CLI}" ppt text "${DECK}" OUTPUT_VARIABLE out RESULT_VARIABLE status)
set(expected "{\"W\":914400,\"H\":43200638,\"slides\":[\n[\"中文标题\",\"副标题文字\"],\n[\"Second slide\",\"First point\",\"第二点\",\"Loose box\"],\n[\"Grouped 文字\",\"Second in group\"]]}\n")
if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "ppt text gave (${status}):\n${out}\nexpected:\n${expected}")
endif()
execute_process(COMMAND "${CLI}" ppt text "${NOT_A_DECK}" ERROR_VARIABLE error RESULT_VARIABLE status)
if(status EQUAL 0 OR NOT error MATCHES "缺少 PowerPoint Document 流")
  message(FATAL_ERROR "Word file: status ${status}, message ${error}")
endif()
