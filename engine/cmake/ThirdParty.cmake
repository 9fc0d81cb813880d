# pugixml, libdeflate and nlohmann-json. Natively they come from Debian's -dev packages; under
# Emscripten they are compiled from Debian's source packages, which
# scripts/fetch-wasm-deps.sh unpacks (checksums verified) into ORVANE_THIRD_PARTY_DIR.
if(EMSCRIPTEN)
  set(ORVANE_THIRD_PARTY_DIR "" CACHE PATH "Folder holding the unpacked pugixml and libdeflate sources")
  if(NOT EXISTS "${ORVANE_THIRD_PARTY_DIR}/pugixml/src/pugixml.cpp")
    message(FATAL_ERROR "pugixml sources not found in ORVANE_THIRD_PARTY_DIR='${ORVANE_THIRD_PARTY_DIR}'")
  endif()
  add_library(orvane_pugixml STATIC "${ORVANE_THIRD_PARTY_DIR}/pugixml/src/pugixml.cpp")
  target_include_directories(orvane_pugixml SYSTEM PUBLIC "${ORVANE_THIRD_PARTY_DIR}/pugixml/src")

  set(deflate_dir "${ORVANE_THIRD_PARTY_DIR}/libdeflate")
  file(GLOB deflate_sources "${deflate_dir}/lib/*.c" "${deflate_dir}/lib/x86/*.c" "${deflate_dir}/lib/arm/*.c")
  add_library(orvane_libdeflate STATIC ${deflate_sources})
  set_source_files_properties(${deflate_sources} PROPERTIES LANGUAGE C)
  target_include_directories(orvane_libdeflate SYSTEM PUBLIC "${deflate_dir}")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
  pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
  add_library(orvane_pugixml INTERFACE)
  target_link_libraries(orvane_pugixml INTERFACE PkgConfig::PUGIXML)
  add_library(orvane_libdeflate INTERFACE)
  target_link_libraries(orvane_libdeflate INTERFACE PkgConfig::LIBDEFLATE)
endif()

# nlohmann-json is header-only and found in /usr/include natively. Emscripten does not
# search /usr/include, so it gets a folder in the build tree holding only a link to the
# nlohmann headers.
add_library(orvane_nlohmann_json INTERFACE)
if(EMSCRIPTEN)
  set(ORVANE_NLOHMANN_DIR "/usr/include/nlohmann" CACHE PATH "Folder of the nlohmann-json headers")
  if(NOT EXISTS "${ORVANE_NLOHMANN_DIR}/json.hpp")
    message(FATAL_ERROR "nlohmann-json headers not found in ORVANE_NLOHMANN_DIR='${ORVANE_NLOHMANN_DIR}'")
  endif()
  set(nlohmann_include "${CMAKE_BINARY_DIR}/nlohmann-include")
  file(MAKE_DIRECTORY "${nlohmann_include}")
  file(CREATE_LINK "${ORVANE_NLOHMANN_DIR}" "${nlohmann_include}/nlohmann" SYMBOLIC)
  target_include_directories(orvane_nlohmann_json SYSTEM INTERFACE "${nlohmann_include}")
endif()
