# The page: npm builds it into ui/dist once the WebAssembly engine is in place.
find_program(NPM npm REQUIRED)
set(ORVANE_UI_DIST "${PROJECT_SOURCE_DIR}/ui/dist")
add_custom_target(ui_dist ALL
  COMMAND ${NPM} run --silent build
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/ui"
  COMMENT "Building the page (tsc + vite)"
  USES_TERMINAL)
if(TARGET engine_wasm)
  add_dependencies(ui_dist engine_wasm)
endif()
