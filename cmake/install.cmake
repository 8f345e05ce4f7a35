# What `cmake --install` and the packages lay out (GNU folders under the prefix):
#   bin/portivo, bin/portivo-save       the game and its save tool
#   share/portivo/                       the game's data (found as ../share/portivo from bin/)
#   share/doc/portivo/                   the licences
#   share/man/man6/portivo.6, man1/portivo-save.1   the manual pages
#   share/applications, share/metainfo, share/icons/hicolor   the desktop entry, metainfo, icons
set(PORTIVO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/portivo)

install(TARGETS portivo portivo-save RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/portivo)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/dist/THIRD-PARTY.txt ${CMAKE_SOURCE_DIR}/assets/fonts/LICENSE-DejaVu.txt
  DESTINATION ${PORTIVO_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/portivo.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/portivo-save.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The desktop's menu entry, its icons and the software centres' description.
set(PORTIVO_APP_ID io.github.portivo.Portivo)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/${PORTIVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/${PORTIVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/dist/linux/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
