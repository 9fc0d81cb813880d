# The list labels the page shows for a LibreOffice-written .docx are the labels
# LibreOffice itself shows for that file (its plain-text export writes them in front of
# each item), in the same order.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${DOCX}" NAME_WE)
execute_process(
  COMMAND soffice "-env:UserInstallation=file://${WORK}/profile" --headless --norestore
          --convert-to "txt:Text (encoded):UTF8" --outdir "${WORK}" "${DOCX}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 240)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/${name}.txt")
  message(FATAL_ERROR "LibreOffice could not convert ${DOCX} (${status}):\n${out}${err}")
endif()
file(STRINGS "${WORK}/${name}.txt" lines ENCODING UTF-8)
set(theirs "")
foreach(line IN LISTS lines)
  # An item: indentation, its label, a space or tab, the text. (Headings are indented
  # too, by a label of nothing.)
  if(line MATCHES "^[ \t]+([^ \t]+)[ \t]")
    set(label "${CMAKE_MATCH_1}")
    if(NOT label MATCHES "^[A-Za-z]+$")
      list(APPEND theirs "${label}")
    endif()
  endif()
endforeach()
execute_process(COMMAND "${CLI}" word html "${DOCX}" OUTPUT_VARIABLE html RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "word html failed on ${DOCX}")
endif()
string(REGEX MATCHALL "data-ov-label=\\\\\"[^\\\\\"]*\\\\\"" found "${html}")
set(ours "")
foreach(attribute IN LISTS found)
  string(REGEX REPLACE "^data-ov-label=\\\\\"(.*)\\\\\"$" "\\1" label "${attribute}")
  list(APPEND ours "${label}")
endforeach()
if(NOT ours STREQUAL theirs OR ours STREQUAL "")
  message(FATAL_ERROR "labels differ for ${DOCX}\n page:        ${ours}\n LibreOffice: ${theirs}")
endif()
message(STATUS "${name}: ${ours}")
