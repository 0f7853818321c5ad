# Linux. Read by the top-level build file, the one place that asks which
# backend applies; the other build files use only what is named here (the
# contract of cmake/backend-contract.cmake). The POSIX backend's shared
# files come first (platform/posix/posix.cmake); this folder answers what
# POSIX leaves to the system (platform/posix/posix.h, consoles.h): the
# kernel's own answers of /proc, prctl, getauxval, getrandom and memfd
# (kernel.cpp), a folder opened to be walked and the ACL's extended
# attribute (files.cpp), the password's hash of libxcrypt (hash.cpp) and
# the virtual consoles (vt.cpp). Another POSIX system is a folder beside
# this one answering the same questions (doc/porting.md).
include(${CMAKE_CURRENT_LIST_DIR}/../posix/posix.cmake)
set(LINUX_SOURCES files.cpp hash.cpp kernel.cpp vt.cpp)
list(TRANSFORM LINUX_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(APPEND BACKEND_SOURCES ${LINUX_SOURCES})
# The password's hash comes from libxcrypt's crypt(3).
set(BACKEND_HASH_LIBRARY crypt)
# The tests of Linux alone: the Debian package, and the lock on the
# virtual console of a Linux kernel booted in QEMU.
set(BACKEND_SYSTEM_TESTS debian_package virtual_console)
