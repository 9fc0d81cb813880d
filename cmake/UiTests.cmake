# Page test suites under CTest: Vitest unit tests and Playwright end-to-end tests in
# Debian's Chromium against the built page served from the asset table.
set(ORVANE_UI_TEST_ENV "ORVANE_WASM_DIR=${ORVANE_WASM_OUT}" "ORVANE_BUILD_DIR=${CMAKE_BINARY_DIR}")
add_test(NAME ui_typecheck COMMAND ${NPM} run --silent typecheck
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/ui")
set_tests_properties(ui_typecheck PROPERTIES LABELS "ui;unit" TIMEOUT 300)
add_test(NAME ui_unit COMMAND ${NPM} run --silent test:unit
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/ui")
set_tests_properties(ui_unit PROPERTIES LABELS "ui;unit" TIMEOUT 600
  ENVIRONMENT "${ORVANE_UI_TEST_ENV}")

if(TARGET orvane-asset-server)
  add_test(NAME ui_e2e COMMAND ${NPM} run --silent test:e2e
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/ui")
  set_tests_properties(ui_e2e PROPERTIES LABELS "ui;e2e" TIMEOUT 1500 RUN_SERIAL ON
    ENVIRONMENT "${ORVANE_UI_TEST_ENV};ORVANE_ASSET_SERVER=$<TARGET_FILE:orvane-asset-server>")
endif()
