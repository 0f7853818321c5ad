# The DOS programs' 8.3 names, and what the zip holds: the .EXE files, the
# shipped setting, the printer's command for HP Roman-8 (ROMAN8.PRN), a
# short LUEMINUT.TXT (code page 437, CR LF) and the licence, whose notice
# goes with every copy.
set_target_properties(katsaus PROPERTIES OUTPUT_NAME KATSAUS SUFFIX .EXE)
set_target_properties(lasu PROPERTIES OUTPUT_NAME LASU SUFFIX .EXE)
set_target_properties(salpo PROPERTIES OUTPUT_NAME SALPO SUFFIX .EXE)
set_target_properties(salpo-asetus PROPERTIES OUTPUT_NAME SALPOAS SUFFIX .EXE)
# The licence as a DOS text: CR LF line ends; plain ASCII, so code page 437
# as it stands.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE _licence)
if(NOT _licence MATCHES "^[\n -~]*$")
  message(FATAL_ERROR "LICENSE holds a character other than plain ASCII: convert it for DOS")
endif()
string(REPLACE "\n" "\r\n" _licence "${_licence}")
file(WRITE ${CMAKE_BINARY_DIR}/LICENSE.TXT "${_licence}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
install(FILES ${CMAKE_SOURCE_DIR}/lock/dos/SALASANA ${CMAKE_SOURCE_DIR}/platform/dos/LUEMINUT.TXT
  ${CMAKE_BINARY_DIR}/LICENSE.TXT ${CMAKE_SOURCE_DIR}/filter/ROMAN8.PRN DESTINATION .)
foreach(program katsaus lasu salpo salpo-asetus)
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/dos/dos.ld)
endforeach()

# One zip of the lot, the files at its top: katsaus-salpo-lasu-<version>-dos.zip.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME katsaus-salpo-lasu)
set(CPACK_PACKAGE_FILE_NAME katsaus-salpo-lasu-${PROJECT_VERSION}-dos)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(cmake/reproducible-zip-setup.cmake)
include(CPack)
