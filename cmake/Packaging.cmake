# How the app installs (`cmake --install`) and the Debian package CPack makes of it
# (`cpack -G DEB`; scripts/package-check.sh builds, installs and starts one).
set(QIYU_DESKTOP_ID com.luzhouchenkan.qiyu)
set(QIYU_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/resources/desktop)

install(TARGETS qiyu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The app finds it from its own folder (QIYU_VIDEO_FROM_APP).
install(TARGETS qiyu-video RUNTIME DESTINATION ${QIYU_VIDEO_INSTALL_DIR})
install(FILES ${QIYU_DESKTOP_DIR}/${QIYU_DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QIYU_DESKTOP_DIR}/${QIYU_DESKTOP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 96 128 256 512)
  install(FILES ${QIYU_DESKTOP_DIR}/${size}x${size}/qiyu.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${QIYU_DESKTOP_DIR}/qiyu.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# A Debian package's own documents: its copyright and its changelog, compressed as Debian's
# policy asks (best compression, no name or time stamp, so that the package is reproducible).
set(QIYU_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/package/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
execute_process(COMMAND gzip -9 -n -c ${QIYU_DESKTOP_DIR}/changelog
                OUTPUT_FILE ${QIYU_CHANGELOG_GZ} COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QIYU_DESKTOP_DIR}/changelog)
install(FILES ${QIYU_DESKTOP_DIR}/copyright ${QIYU_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Installing builds nothing: the package is made from what the build made (cpack would otherwise
# build the whole tree, tests included, at the build tool's own parallelism).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qiyu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Luzhou Morning Post")
set(CPACK_PACKAGE_CONTACT "Luzhou Morning Post app team <app@luzhouchenkan.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "news client of the Luzhou Morning Post (栖屿)")
set(CPACK_PACKAGE_DESCRIPTION "栖屿 brings the Luzhou Morning Post to the desktop in a phone-sized window:
the news home with its columns, articles with their comments and videos,
photo sets, topics, the e-paper, live rooms, votes and the citizens' board.
Videos are decoded in a sealed process of their own.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION news)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.luzhouchenkan.com")
# What the app and its video program link, found by dpkg-shlibdeps (the page engine's library
# brings its helper process, and Qt's libraries their plugins).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The app's Chinese text.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)
