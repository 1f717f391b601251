# Installation: the player and the data tool in bin/, a desktop entry and an
# icon, and a man page for each program made from its --help at build time.
include(GNUInstallDirs)

set(M4_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(M4_MAN_PAGES)
function(m4_man_page target summary)
  set(page ${M4_MAN_DIR}/${target}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${M4_MAN_DIR}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${target} "-DSUMMARY=${summary}"
            -DVERSION=${PROJECT_VERSION} -DOUT=${page} -P ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
    DEPENDS ${target} ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
    COMMENT "Writing the man page of ${target}"
    VERBATIM)
  set(M4_MAN_PAGES ${M4_MAN_PAGES} ${page} PARENT_SCOPE)
endfunction()

m4_man_page(morvane4 "play a 2D side-view action game project")
install(TARGETS morvane4 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET morvane4-data)
  m4_man_page(morvane4-data "turn a game project's data files into text and back")
  install(TARGETS morvane4-data RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
add_custom_target(manpages ALL DEPENDS ${M4_MAN_PAGES})
install(FILES ${M4_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/morvane4.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/morvane4.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
