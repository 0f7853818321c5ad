# cpack dates everything it makes at the last commit (reproducible-zip-date.cmake,
# which the strip of the Windows programs follows too) and then makes the
# zip again in a reproducible form (reproducible-zip.cmake), with zip.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/reproducible-zip-date.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/reproducible-zip.cmake)
set(CPACK_KSL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
