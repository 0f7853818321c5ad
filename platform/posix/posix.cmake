# What every POSIX system's backend shares: the terminal, the screen lock's
# hold on a display, the setting's files, the character sets, the streams.
# Included by the system's own backend.cmake (platform/linux/backend.cmake),
# which adds what only that system has: the answers to platform/posix/
# posix.h's and consoles.h's questions, and the library of the password's
# hash (BACKEND_HASH_LIBRARY).

# The shared sources, in platform/posix/.
set(BACKEND_SOURCES charset.cpp console.cpp files.cpp nodisplay.cpp query.cpp setting.cpp system.cpp)
# The files a command line names are opened here (files.cpp), so lasu-utf8
# is built.
set(BACKEND_NAMED_FILES ON)
# Only the backend needs to know where the installed system-wide setting of
# the screen lock lies.
list(TRANSFORM BACKEND_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
# The lock's words of a terminal, a console and the displays.
set(BACKEND_LOCK_TEXTS usertexts.cpp posix/consoletexts.cpp)
# The lock's hold on a display, in SALPO alone: its objects come before the
# platform library, so that they stand in for nodisplay.cpp there. A local
# X display through libxcb with its composite and randr extensions, a
# Wayland session through libwayland-client and the session lock's protocol
# (its code made by wayland-scanner from wayland-protocols, as the tree is
# configured), xkbcommon for the keyboard's layout and zlib for the console
# font, all linked dynamically.
set(BACKEND_LOCK_SOURCES displays.cpp x11.cpp wayland.cpp cells.cpp keys.cpp consolefont.cpp)
list(TRANSFORM BACKEND_LOCK_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(lock_packages "libxcb1-dev libxcb-composite0-dev libxcb-randr0-dev libxkbcommon-dev \
libxkbcommon-x11-dev libwayland-dev wayland-protocols zlib1g-dev")
set(BACKEND_LOCK_LIBRARIES "")
foreach(library xcb xcb-composite xcb-randr xkbcommon xkbcommon-x11 wayland-client z)
  find_library(DISPLAY_LOCK_${library} ${library})
  if(NOT DISPLAY_LOCK_${library})
    message(FATAL_ERROR "SALPO's display lock needs lib${library}: the Debian packages ${lock_packages}.")
  endif()
  list(APPEND BACKEND_LOCK_LIBRARIES ${DISPLAY_LOCK_${library}})
endforeach()
find_program(WAYLAND_SCANNER wayland-scanner)
find_file(SESSION_LOCK_XML ext-session-lock-v1.xml
  PATHS /usr/share/wayland-protocols/staging/ext-session-lock NO_DEFAULT_PATH)
if(NOT WAYLAND_SCANNER OR NOT SESSION_LOCK_XML)
  message(FATAL_ERROR "SALPO's Wayland lock needs wayland-scanner and the session lock's protocol: "
    "the Debian packages ${lock_packages}.")
endif()
set(session_lock ${PROJECT_BINARY_DIR}/include/wayland/ext-session-lock-v1)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/include/wayland)
foreach(output "client-header;-client.h" "private-code;.c")
  list(GET output 0 kind)
  list(GET output 1 suffix)
  execute_process(COMMAND ${WAYLAND_SCANNER} ${kind} ${SESSION_LOCK_XML} ${session_lock}${suffix}
    RESULT_VARIABLE scanned)
  if(NOT scanned EQUAL 0)
    message(FATAL_ERROR "wayland-scanner could not read ${SESSION_LOCK_XML}.")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SESSION_LOCK_XML})
list(APPEND BACKEND_LOCK_SOURCES ${session_lock}.c)
set(BACKEND_DEFINITIONS SALPO_SETTING_DIR="${SALPO_SETTING_DIR}")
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
# Those of one system alone: its own backend.cmake names them.
set(BACKEND_SYSTEM_TESTS "")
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

# After the programs: what their install takes besides them (nothing).
macro(backend_packaging)
endmacro()
