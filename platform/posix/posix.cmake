# What every POSIX system's backend shares: the terminal, the screen lock's
# hold on a display, the setting's files, the character sets, the streams.
# Included by the system's own backend.cmake (platform/linux/backend.cmake),
# which adds what only that system has.

# The shared sources, in platform/posix/.
set(BACKEND_SOURCES charset.cpp console.cpp nodisplay.cpp query.cpp setting.cpp system.cpp)
# Only the backend needs to know where the installed system-wide setting of
# the screen lock lies.
list(TRANSFORM BACKEND_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
# The lock's hold on a local X display, in SALPO alone: its objects come
# before the platform library, so that they stand in for nodisplay.cpp
# there. libxcb with its composite and randr extensions, xkbcommon for the
# keyboard's layout and zlib for the console font, linked dynamically.
set(BACKEND_LOCK_SOURCES displays.cpp x11.cpp cells.cpp keys.cpp consolefont.cpp)
list(TRANSFORM BACKEND_LOCK_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(BACKEND_LOCK_LIBRARIES)
foreach(library xcb xcb-composite xcb-randr xkbcommon xkbcommon-x11 z)
  find_library(X11_LOCK_${library} ${library})
  if(NOT X11_LOCK_${library})
    message(FATAL_ERROR "SALPO's display lock needs lib${library}: the Debian packages "
      "libxcb1-dev libxcb-composite0-dev libxcb-randr0-dev libxkbcommon-dev libxkbcommon-x11-dev "
      "zlib1g-dev.")
  endif()
  list(APPEND BACKEND_LOCK_LIBRARIES ${X11_LOCK_${library}})
endforeach()
set(BACKEND_DEFINITIONS SALPO_SETTING_DIR="${SALPO_SETTING_DIR}")
# The password's hash comes from crypt(3).
set(BACKEND_HASH_LIBRARY crypt)
# The shipped setting, and where it lies in the build tree (so that a fresh
# build locks with it) and once installed.
set(BACKEND_SETTING lock/salasana)
set(BACKEND_SETTING_IN_BUILD etc/salpo/salasana)
set(BACKEND_SETTING_INSTALLED ${SALPO_SETTING_DIR})
# The Finnish man pages go with the programs.
set(BACKEND_MAN_PAGES ON)
# How the programs are linked when STATIC_LINKING is on (the default; the
# Debian package turns it off): KATSAUS and LASU statically, since a report
# takes less time than loading shared libraries does, and they load nothing
# of the machine's C library at run time (their character sets are the
# project's own tables, platform/charsets.cpp). SALPO and its companion ask
# the user database (getpwuid, getgrgid), which the C library answers
# through the name service modules that nsswitch.conf names (systemd, sss,
# ldap, ...): a statically linked program cannot load them, and crashes on
# a user that /etc/passwd does not hold. They take only the C++ runtime along.
set(BACKEND_STATIC_LINK_OPTIONS -static-libstdc++ -static-libgcc -static)
set(BACKEND_USER_DATABASE_LINK_OPTIONS -static-libstdc++ -static-libgcc)
# The build's own options: the Debian build takes its reproducibility from
# dpkg-buildflags.
set(BACKEND_COMPILE_OPTIONS "")
set(BACKEND_BUILD_LINK_OPTIONS "")
# The tests: folders that need no GoogleTest, then those that do (the
# installed library).
set(BACKEND_TESTS dist freestanding fuzz)
set(BACKEND_GTEST installed)
set(BACKEND_GTEST_TESTS platform report filter lock)
# What is shipped: an install under the prefix (tests/dist checks it).
set(BACKEND_PACKAGE install)

# SALPO looks for its system-wide setting under the prefix the tree was
# configured for, so an install elsewhere (cmake --install --prefix) would
# leave it unfound: such an install is refused before anything is copied
# (this rule comes before every other). DESTDIR stages the same layout under
# another root, as packagers do.
install(CODE "
  get_filename_component(wanted \"${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  get_filename_component(given \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  if(NOT given STREQUAL wanted)
    message(FATAL_ERROR \"This tree was configured for the prefix \${wanted}, \"
      \"and SALPO looks for its system-wide setting in ${SALPO_SETTING_DIR}. \"
      \"Configure again with -DCMAKE_INSTALL_PREFIX=\${given} to install under \${given}, \"
      \"or use DESTDIR to stage the files under another root.\")
  endif()")

# After the programs: what their install takes besides them.
macro(backend_packaging)
  # Text files of Linux (UTF-8, LF) to the printer through LASU.
  install(PROGRAMS ${CMAKE_BINARY_DIR}/lasu-utf8 DESTINATION ${CMAKE_INSTALL_BINDIR})
endmacro()
