# MS-DOS, cross-built with clang and ld.lld (cmake/dos.cmake). Read by the
# top-level build file, the one place that asks which backend applies; the
# other build files use only what is named here.

# The backend's sources, in platform/dos/: with the start-up code and the few
# routines the compiler calls, since DOS programs link no C library.
set(BACKEND_SOURCES
  charset.cpp console.cpp query.cpp runtime.cpp setting.cpp sha256.cpp start.cpp system.cpp)
list(TRANSFORM BACKEND_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(BACKEND_DEFINITIONS "")
# The backend hashes the password by itself.
set(BACKEND_HASH_LIBRARY "")
# The shipped setting lies beside the .EXE files, in the build tree and in
# the zip.
set(BACKEND_SETTING lock/dos/SALASANA)
set(BACKEND_SETTING_IN_BUILD SALASANA)
set(BACKEND_SETTING_INSTALLED .)
# The lock's words for a system without owners, groups and home folders.
set(BACKEND_LOCK_TEXTS dos/settingtexts.cpp)
# No hold on a display beside the console.
set(BACKEND_LOCK_SOURCES "")
set(BACKEND_LOCK_LIBRARIES "")
# The zip carries its own notes (LUEMINUT.TXT), no man pages.
set(BACKEND_MAN_PAGES OFF)
# No files named on a command line are opened: lasu-utf8 is not built.
set(BACKEND_NAMED_FILES OFF)
# Nothing to link statically: the linker script makes each .EXE whole.
set(BACKEND_STATIC_LINK_OPTIONS "")
set(BACKEND_USER_DATABASE_LINK_OPTIONS "")
# The programs in the zip come out the same from any folder: no build path
# in the objects.
set(BACKEND_COMPILE_OPTIONS
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
set(BACKEND_BUILD_LINK_OPTIONS "")
# The tests: built for DOS and run in DOSBox, the zip's among them; none
# needs GoogleTest.
set(BACKEND_TESTS dos)
set(BACKEND_GTEST none)
set(BACKEND_GTEST_TESTS "")
set(BACKEND_SYSTEM_TESTS "")
# What is shipped: a zip (tests/dos checks it).
set(BACKEND_PACKAGE zip)

# After the programs: their 8.3 names and the zip.
macro(backend_packaging)
  include(cmake/dos-programs.cmake)
endmacro()
