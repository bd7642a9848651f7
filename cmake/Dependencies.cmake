find_package(PkgConfig REQUIRED)
set(QIYU_QT_CORE_COMPONENTS Core Gui Widgets Network Test Concurrent)
if(NOT QIYU_CORE_ONLY)
  list(APPEND QIYU_QT_CORE_COMPONENTS DBus OpenGLWidgets WebEngineWidgets WebChannel Multimedia MultimediaWidgets Positioning Qml)
endif()
find_package(Qt6 REQUIRED COMPONENTS ${QIYU_QT_CORE_COMPONENTS})
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
find_package(SQLiteCpp REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# Tests make compressed files with zlib.
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
if(NOT QIYU_CORE_ONLY)
  # The video process demuxes and decodes with FFmpeg's libraries directly.
  pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
  # The video process seals itself with a seccomp filter made by libseccomp.
  pkg_check_modules(SECCOMP REQUIRED IMPORTED_TARGET libseccomp)
  # A video's sound goes to the desktop's sound server through its own client library
  # (PulseAudio's; PipeWire's pulse server speaks it too).
  pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
  # Tests read the app's HTML pages back with libxml2's lenient HTML parser.
  pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
endif()
if(QIYU_BENCH)
  find_package(benchmark REQUIRED)
endif()
