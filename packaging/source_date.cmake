# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE). Every time a
# package holds, its files' and its archives', is the last commit's, so the
# same sources give the same package whenever they are packed. A date the
# caller set wins; a tree outside git keeps the files' own times.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C "${CPACK_VELMORAQ_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE _velmoraq_commit_time
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE _velmoraq_git_status)
  if(_velmoraq_git_status EQUAL 0 AND _velmoraq_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${_velmoraq_commit_time}")
  endif()
endif()
