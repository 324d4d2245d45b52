# Assets are laid out beside the app module in data/assets. Translation files are merged from
# per-area fragments (assets/lang/<area>/<locale>.json) so that every area owns its keys.
set(MOLV_DATA_DIR ${CMAKE_BINARY_DIR}/bin/data)
add_custom_target(assets ALL
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/build_assets.py
          ${CMAKE_SOURCE_DIR}/assets ${MOLV_DATA_DIR}/assets
  COMMENT "Laying out assets"
  VERBATIM)

find_program(MOLV_OPENSSL_PROGRAM openssl REQUIRED)
add_custom_command(TARGET assets POST_BUILD
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make_tool_archive.py
          ${MOLV_OPENSSL_PROGRAM} ${MOLV_DATA_DIR}/assets/openssl.zip
  VERBATIM)

# The model configuration documents: plain JSON sources, written as the Base64 ".dll" documents that
# the console reads from "configAll" beside the program.
add_custom_command(TARGET assets POST_BUILD
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/build_model_configs.py
          ${CMAKE_SOURCE_DIR}/assets/config/models ${CMAKE_BINARY_DIR}/bin/configAll
  COMMENT "Writing the model configuration documents"
  VERBATIM)
