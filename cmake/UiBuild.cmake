# The page: npm builds it into the build tree once the WebAssembly engine is in place.
# Type checking is a test of its own (ui_typecheck), so the build only bundles.
find_program(NPM npm REQUIRED)
set(ORVANE_UI_DIST "${CMAKE_BINARY_DIR}/ui-dist")
add_custom_target(ui_dist ALL
  COMMAND ${CMAKE_COMMAND} -E env "ORVANE_WASM_DIR=${ORVANE_WASM_OUT}"
          ${NPM} run --silent build -- --outDir "${ORVANE_UI_DIST}" --emptyOutDir
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/ui"
  COMMENT "Building the page (vite)"
  USES_TERMINAL)
if(TARGET engine_wasm)
  add_dependencies(ui_dist engine_wasm)
endif()
