# The libraries of the system call each other in both directions (the console
# calls the backend, the backend feeds the keyboard buffer), so programs link
# them as one group that the linker rescans.
function(brevikon_link target)
  string(REPLACE ";" "," group "${ARGN}")
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${group}>")
endfunction()

# A library whose sources the freestanding Viewer build compiles again: the
# list, with paths from the repository root, is also published to the
# top-level directory under the given name.
macro(brevikon_shared_library name list)
  set(${list} ${ARGN})
  set(${list} ${ARGN} PARENT_SCOPE)
  list(TRANSFORM ${list} PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE _brevikon_sources)
  brevikon_library(${name} ${_brevikon_sources})
endmacro()

# Library code is written without exceptions, so that the same sources build
# the freestanding Viewer.
function(brevikon_library name)
  add_library(${name} STATIC ${ARGN})
  target_compile_options(${name} PRIVATE -fno-exceptions)
endfunction()
