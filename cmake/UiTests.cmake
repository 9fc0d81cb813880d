# Page test suites under CTest: Vitest unit tests and Playwright end-to-end tests in
# Debian's Chromium against the built page served from the asset table.
add_test(NAME ui_unit COMMAND ${NPM} run --silent test:unit
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/ui")
set_tests_properties(ui_unit PROPERTIES LABELS "ui;unit" TIMEOUT 600)

if(TARGET orvane-asset-server)
  add_test(NAME ui_e2e COMMAND ${NPM} run --silent test:e2e
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/ui")
  set_tests_properties(ui_e2e PROPERTIES LABELS "ui;e2e" TIMEOUT 1500 RUN_SERIAL ON
    ENVIRONMENT "ORVANE_ASSET_SERVER=$<TARGET_FILE:orvane-asset-server>;CI=$ENV{CI}")
endif()
