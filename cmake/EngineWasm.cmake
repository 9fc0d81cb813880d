# The engine compiled to WebAssembly: a separate Emscripten build of engine/, whose
# output (orvane-engine.mjs + .wasm) is copied where the page build picks it up.
include(ExternalProject)
set(ORVANE_THIRD_PARTY_DIR "$ENV{HOME}/.cache/orvane-office/wasm-deps" CACHE PATH
    "Unpacked pugixml and libdeflate sources for the WebAssembly build")
find_program(EMCMAKE emcmake REQUIRED)
set(ORVANE_WASM_OUT "${CMAKE_BINARY_DIR}/engine-wasm-out")

ExternalProject_Add(engine_wasm
  SOURCE_DIR "${PROJECT_SOURCE_DIR}/engine"
  BINARY_DIR "${CMAKE_BINARY_DIR}/engine-wasm"
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
    ${EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
    -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF
    -DORVANE_THIRD_PARTY_DIR=${ORVANE_THIRD_PARTY_DIR}
  BUILD_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
    ${CMAKE_COMMAND} --build <BINARY_DIR> --target orvane_engine_wasm
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVANE_WASM_OUT}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
      <BINARY_DIR>/wasm/orvane-engine.mjs <BINARY_DIR>/wasm/orvane-engine.wasm ${ORVANE_WASM_OUT}
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)
