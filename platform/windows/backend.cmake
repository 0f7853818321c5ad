# The Windows console, cross-built with mingw-w64 (cmake/mingw-w64.cmake).
# Read by the top-level build file, the one place that asks which backend
# applies; the other build files use only what is named here.

# The backend's sources, in platform/windows/.
set(BACKEND_SOURCES charset.cpp console.cpp query.cpp setting.cpp system.cpp)
list(TRANSFORM BACKEND_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(BACKEND_DEFINITIONS "")
# The lock's words of the systems with owners, and its own: the console
# window's keyboard as where the companion asks from, and Wine's terminal.
set(BACKEND_LOCK_TEXTS usertexts.cpp windows/consoletexts.cpp)
# No hold on a display beside the console.
set(BACKEND_LOCK_SOURCES "")
set(BACKEND_LOCK_LIBRARIES "")
# The password's hash comes from BCrypt.
set(BACKEND_HASH_LIBRARY bcrypt)
# The shipped setting (a BCrypt hash) lies beside the .exe files, in the
# build tree and in the zip.
set(BACKEND_SETTING lock/windows/salasana)
set(BACKEND_SETTING_IN_BUILD salasana)
set(BACKEND_SETTING_INSTALLED ${CMAKE_INSTALL_BINDIR})
# The zip carries its own notes (LUEMINUT.TXT), no man pages.
set(BACKEND_MAN_PAGES OFF)
# No files named on a command line are opened: lasu-utf8 is not built.
set(BACKEND_NAMED_FILES OFF)
# The toolchain file links the runtime into every .exe by itself.
set(BACKEND_STATIC_LINK_OPTIONS "")
set(BACKEND_USER_DATABASE_LINK_OPTIONS "")
# The programs in the zip come out the same from any folder at any time: no
# build path in the objects, and no link time in a program's header.
set(BACKEND_COMPILE_OPTIONS
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
set(BACKEND_BUILD_LINK_OPTIONS -Wl,--no-insert-timestamp)
# The tests: folders that need no GoogleTest, then those that do (built
# from Debian's sources of it) and run under Wine.
set(BACKEND_TESTS dist freestanding)
set(BACKEND_GTEST sources)
set(BACKEND_GTEST_TESTS windows)
set(BACKEND_SYSTEM_TESTS "")
# What is shipped: a zip (tests/dist checks it).
set(BACKEND_PACKAGE zip)

# After the programs: the zip. The three .exe files, stripped, the shipped
# setting and the printer's command for HP Roman-8 in bin/, with a Finnish
# LUEMINUT.TXT (UTF-8 with a byte-order mark, CR LF), the README and the
# licence as LICENSE.TXT (CR LF, as Notepad of every Windows shows it). No
# folder above them: unpacked into C:\Ohjelmat\ksl, as LUEMINUT.TXT says,
# the programs are in C:\Ohjelmat\ksl\bin.
macro(backend_packaging)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE _licence)
  string(REPLACE "\n" "\r\n" _licence "${_licence}")
  file(WRITE ${CMAKE_BINARY_DIR}/LICENSE.TXT "${_licence}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
  install(FILES README.md ${CMAKE_BINARY_DIR}/LICENSE.TXT platform/windows/LUEMINUT.TXT DESTINATION .)
  install(FILES filter/ROMAN8.PRN DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME roman8.prn)
  set(CPACK_PACKAGE_NAME katsaus-salpo-lasu)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(cmake/reproducible-zip-setup.cmake)
  include(CPack)
endmacro()
