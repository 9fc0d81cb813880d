# slides svg: one well-formed drawing per slide for a .pptx and for a .ppt; a workbook is
# refused with a message and a non-zero status.
function(drawings file expected)
  file(REMOVE_RECURSE "${WORK}/svg")
  execute_process(COMMAND "${CLI}" slides svg "${file}" "${WORK}/svg"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  file(GLOB written "${WORK}/svg/*.svg")
  list(LENGTH written count)
  if(NOT status EQUAL 0 OR NOT count EQUAL expected)
    message(FATAL_ERROR "slides svg ${file} gave ${count} drawings (${status}): ${out}${err}")
  endif()
  file(READ "${WORK}/svg/slide${expected}.svg" last)
  if(NOT last MATCHES "^<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 [0-9.]+ [0-9.]+\".*</svg>$")
    message(FATAL_ERROR "not a drawing: ${last}")
  endif()
endfunction()

drawings("${DECK}" 3)
drawings("${LEGACY}" 3)

execute_process(COMMAND "${CLI}" slides svg "${WORKBOOK}" "${WORK}/svg"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(status EQUAL 0 OR err STREQUAL "")
  message(FATAL_ERROR "a workbook was drawn (${status}): ${out}${err}")
endif()
