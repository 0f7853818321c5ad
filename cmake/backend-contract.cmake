# What every backend's build file (platform/<os>/backend.cmake) must set,
# read by the top-level build file before and after it includes that file:
# the variables below, each set by the backend itself (an empty value is
# written set(NAME "")), and the macro backend_packaging(). Configuring
# stops at the first one missing, naming it. The other build files use only
# these names.
set(BACKEND_CONTRACT
  # The backend's sources, whole paths (the folder's own, via
  # CMAKE_CURRENT_LIST_DIR).
  BACKEND_SOURCES
  # Compile definitions for the backend's sources alone.
  BACKEND_DEFINITIONS
  # The library SALPO and its companion link for the password's hash.
  BACKEND_HASH_LIBRARY
  # The lock's words that are the system's own, files of lock/ named from
  # there (lock/settingtexts.h); the lock's hold on a whole display, whole
  # paths, and the libraries it links, in SALPO alone.
  BACKEND_LOCK_TEXTS
  BACKEND_LOCK_SOURCES
  BACKEND_LOCK_LIBRARIES
  # The shipped setting in the source tree, where a fresh build puts it so
  # that the built lock finds it, and where it is installed.
  BACKEND_SETTING
  BACKEND_SETTING_IN_BUILD
  BACKEND_SETTING_INSTALLED
  # ON when the Finnish man pages are built and installed.
  BACKEND_MAN_PAGES
  # ON when the backend opens the files a command line names
  # (platform/files.h), which lasu-utf8 needs.
  BACKEND_NAMED_FILES
  # Link options of KATSAUS and LASU when STATIC_LINKING is on, and of
  # SALPO and its companion, which ask the user database.
  BACKEND_STATIC_LINK_OPTIONS
  BACKEND_USER_DATABASE_LINK_OPTIONS
  # Compile and link options of every target of the project's own.
  BACKEND_COMPILE_OPTIONS
  BACKEND_BUILD_LINK_OPTIONS
  # The folders of tests/ that need no GoogleTest; where GoogleTest comes
  # from (one of BACKEND_GTEST_KINDS); the folders that need it.
  BACKEND_TESTS
  BACKEND_GTEST
  BACKEND_GTEST_TESTS
  # The tests that only this system can run, each one of
  # BACKEND_SYSTEM_TEST_KINDS: the Debian package, the lock on the kernel's
  # virtual console booted in QEMU.
  BACKEND_SYSTEM_TESTS
  # What is shipped (one of BACKEND_PACKAGE_KINDS); tests/dist checks it.
  BACKEND_PACKAGE)
set(BACKEND_GTEST_KINDS none installed sources)
set(BACKEND_PACKAGE_KINDS install zip)
set(BACKEND_SYSTEM_TEST_KINDS debian_package virtual_console)

# Only what the backend's file sets counts.
foreach(name ${BACKEND_CONTRACT})
  unset(${name})
endforeach()

# After the backend's file: each name of the contract set, the macro
# defined, the closed choices one of theirs.
function(backend_contract_check backend)
  set(file platform/${backend}/backend.cmake)
  foreach(name ${BACKEND_CONTRACT})
    if(NOT DEFINED ${name})
      message(FATAL_ERROR "${file} does not set ${name} (cmake/backend-contract.cmake "
        "lists what a backend sets; an empty value is written set(${name} \"\"))")
    endif()
  endforeach()
  if(NOT COMMAND backend_packaging)
    message(FATAL_ERROR "${file} does not define the macro backend_packaging "
      "(cmake/backend-contract.cmake)")
  endif()
  foreach(name BACKEND_GTEST BACKEND_PACKAGE)
    if(NOT ${name} IN_LIST ${name}_KINDS)
      list(JOIN ${name}_KINDS ", " kinds)
      message(FATAL_ERROR "${file} sets ${name} to '${${name}}', not one of: ${kinds}")
    endif()
  endforeach()
  foreach(kind ${BACKEND_SYSTEM_TESTS})
    if(NOT kind IN_LIST BACKEND_SYSTEM_TEST_KINDS)
      list(JOIN BACKEND_SYSTEM_TEST_KINDS ", " kinds)
      message(FATAL_ERROR "${file} names '${kind}' in BACKEND_SYSTEM_TESTS, not one of: ${kinds}")
    endif()
  endforeach()
endfunction()
