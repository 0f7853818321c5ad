# Read by cpack before it makes a zip: the time that goes into the zip is
# that of the source tree's last commit, unless the builder has set
# SOURCE_DATE_EPOCH. It is set for everything cpack runs, the strip of the
# Windows programs included, which would otherwise write the current time
# into each .exe header.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CPACK_KSL_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    # Outside a git checkout: the earliest time a zip can hold.
    message(WARNING "No SOURCE_DATE_EPOCH and no git history: the zip is dated 1980-01-01.")
    set(epoch 315532800)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
