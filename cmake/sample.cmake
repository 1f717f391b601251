# The bundled sample game: its pictures are drawn by tools/sample-art and its
# data files packed from samples/demo/ by morvane4-data, into build/sample/;
# sample-check then fails the build when a file the game loads by name is missing.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
add_executable(sample-art tools/sample-art/main.cpp tools/sample-art/sounds.cpp)
target_link_libraries(sample-art PRIVATE m4data PkgConfig::VORBISENC)
add_executable(sample-check tools/sample-check/main.cpp)
target_link_libraries(sample-check PRIVATE m4gfx m4data)

file(GLOB_RECURSE M4_SAMPLE_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/samples/demo/*)
set(M4_SAMPLE_DIR ${CMAKE_BINARY_DIR}/sample)
set(M4_SAMPLE_STAMP ${CMAKE_BINARY_DIR}/sample.stamp)
# System.dat stands for the folder: a deleted build/sample is built again.
add_custom_command(OUTPUT ${M4_SAMPLE_STAMP} ${M4_SAMPLE_DIR}/data/System.dat
  COMMAND $<TARGET_FILE:morvane4-data> build-project ${CMAKE_SOURCE_DIR}/samples/demo ${M4_SAMPLE_DIR}
  COMMAND $<TARGET_FILE:sample-art> ${M4_SAMPLE_DIR}
  COMMAND $<TARGET_FILE:sample-check> ${M4_SAMPLE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${M4_SAMPLE_STAMP}
  DEPENDS ${M4_SAMPLE_SRC} morvane4-data sample-art sample-check
  COMMENT "Building the sample game into ${M4_SAMPLE_DIR}"
  VERBATIM)
add_custom_target(sample ALL DEPENDS ${M4_SAMPLE_STAMP})
