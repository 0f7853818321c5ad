# Run by cpack once it has made a zip (CPACK_POST_BUILD_SCRIPTS): makes the
# zip again from the same staged files with zip -X, so that it comes out
# byte for byte the same wherever, whenever and by whomever it is made. The
# entries go in byte order of their names, each dated at the last commit
# (reproducible-zip-date.cmake), in UTC, with no owner, no
# access or change time and no folder entries. The zip cpack writes itself
# carries the staged files' own times, owner and folder order.
set(epoch $ENV{SOURCE_DATE_EPOCH})  # reproducible-zip-date.cmake
find_program(ZIP zip REQUIRED)
if(CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
  get_filename_component(root ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
  file(GLOB_RECURSE files RELATIVE ${root} ${CPACK_TEMPORARY_DIRECTORY}/*)
else()
  set(root ${CPACK_TEMPORARY_DIRECTORY})
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/*)
endif()
list(SORT files)
foreach(package ${CPACK_PACKAGE_FILES})
  file(REMOVE ${package})
  execute_process(COMMAND touch -h -d @${epoch} ${files} WORKING_DIRECTORY ${root}
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 LC_ALL=C ${ZIP} -X -D -q -9 ${package} ${files}
    WORKING_DIRECTORY ${root} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
