# What `cmake --install` puts where, and the Debian package `./dev package` makes of it with CPack.
include(GNUInstallDirs)

set(DESTRUCT_APP_ID net.destruct.Destruct)
string(TIMESTAMP DESTRUCT_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(packaging/${DESTRUCT_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${DESTRUCT_APP_ID}.metainfo.xml @ONLY)
configure_file(packaging/destruct.6 ${CMAKE_BINARY_DIR}/packaging/destruct.6 @ONLY)
configure_file(packaging/destruct-server.8 ${CMAKE_BINARY_DIR}/packaging/destruct-server.8 @ONLY)

install(TARGETS destruct destruct-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/destruct)
install(FILES packaging/${DESTRUCT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${DESTRUCT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 128 256)
  install(FILES assets/icons/app/destruct-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${DESTRUCT_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/destruct.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/destruct-server.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
# The server as a service: its unit, and its config file kept 0600 (it may hold a password).
install(FILES packaging/destruct-server.service DESTINATION lib/systemd/system)
install(FILES packaging/destruct-server.conf DESTINATION /etc PERMISSIONS OWNER_READ OWNER_WRITE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME destruct)
set(CPACK_PACKAGE_VENDOR "The Destruct developers")
set(CPACK_PACKAGE_CONTACT "The Destruct developers <developers@destruct.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "physics-destruction sandbox with a level editor and a workshop server")
set(CPACK_PACKAGE_DESCRIPTION "Pick a map of stacked blocks, walls and jointed figures, pick a weapon and watch
rigid-body physics tear it apart in slow motion. A level editor builds maps and
shares them; destruct-server keeps players' maps on a workshop server.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps finds them; the fonts are read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql")
# An operator's edits to the config file survive an upgrade.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/conffiles)
include(CPack)
