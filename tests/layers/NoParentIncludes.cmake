# cmake -DSOURCE_DIR=<project> -P NoParentIncludes.cmake: fails when a file of a layer includes by a
# path that climbs out of its folder ("../host/X.h"), which would walk around the include roots.
file(GLOB_RECURSE files
  ${SOURCE_DIR}/platform/*.[ch] ${SOURCE_DIR}/platform/*.cpp
  ${SOURCE_DIR}/host/*.h ${SOURCE_DIR}/host/*.cpp ${SOURCE_DIR}/script/*.h ${SOURCE_DIR}/script/*.cpp
  ${SOURCE_DIR}/prefs/*.h ${SOURCE_DIR}/prefs/*.cpp ${SOURCE_DIR}/flash/*.h ${SOURCE_DIR}/flash/*.cpp
  ${SOURCE_DIR}/players/*.h ${SOURCE_DIR}/players/*.cpp)
set(offenders "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  if(lines)
    list(APPEND offenders "${file}: ${lines}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "includes that climb out of their folder:\n${text}")
endif()
