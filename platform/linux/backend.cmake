# Linux. Read by the top-level build file, the one place that asks which
# backend applies; the other build files use only what is named here (the
# contract of cmake/backend-contract.cmake). The POSIX backend's shared
# files come first (platform/posix/posix.cmake); this folder adds what only
# Linux has: its virtual consoles (vt.cpp) and the kernel's own answers of
# /proc, prctl, getauxval and the ACL's extended attribute (kernel.cpp).
# Another POSIX system is one folder beside this one, with the same two
# files.
include(${CMAKE_CURRENT_LIST_DIR}/../posix/posix.cmake)
set(LINUX_SOURCES kernel.cpp vt.cpp)
list(TRANSFORM LINUX_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(APPEND BACKEND_SOURCES ${LINUX_SOURCES})
# The tests of Linux alone: the Debian package, and the lock on the
# virtual console of a Linux kernel booted in QEMU.
set(BACKEND_SYSTEM_TESTS debian_package virtual_console)
