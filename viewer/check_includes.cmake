# Fails when a viewer source names a header by a path. Each layer's folder is
# its own include path and includes name the bare header, so the build turns
# an include that runs back up into an error; a path ("../frame/x.h",
# "frame/x.h") would walk around that, and is the one bypass this check keeps
# shut. Run as: cmake -DVIEWER_DIR=<viewer folder> -P check_includes.cmake
file(GLOB_RECURSE sources ${VIEWER_DIR}/*.cpp ${VIEWER_DIR}/*.h)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${VIEWER_DIR} ${source})
    string(APPEND found "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Includes that name a path instead of a bare header:\n${found}")
endif()
