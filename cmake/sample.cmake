# The bundled sample game: its pictures are drawn by tools/sample-art and its
# data files packed from samples/demo/ by morvane4-data, into build/sample/.
add_executable(sample-art tools/sample-art/main.cpp)
target_link_libraries(sample-art PRIVATE m4data)

file(GLOB_RECURSE M4_SAMPLE_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/samples/demo/*)
set(M4_SAMPLE_DIR ${CMAKE_BINARY_DIR}/sample)
set(M4_SAMPLE_STAMP ${CMAKE_BINARY_DIR}/sample.stamp)
add_custom_command(OUTPUT ${M4_SAMPLE_STAMP}
  COMMAND $<TARGET_FILE:morvane4-data> build-project ${CMAKE_SOURCE_DIR}/samples/demo ${M4_SAMPLE_DIR}
  COMMAND $<TARGET_FILE:sample-art> ${M4_SAMPLE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${M4_SAMPLE_STAMP}
  DEPENDS ${M4_SAMPLE_SRC} morvane4-data sample-art
  COMMENT "Building the sample game into ${M4_SAMPLE_DIR}"
  VERBATIM)
add_custom_target(sample ALL DEPENDS ${M4_SAMPLE_STAMP})
