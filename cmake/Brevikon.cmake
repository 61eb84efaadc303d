# A program links its libraries in the order of the layers, each before the
# ones it calls, so that a call against the layers fails the link. Only the
# platform core and its backend call each other (the console calls the
# backend, the backend feeds the keyboard buffer and the mouse driver): they
# come last, as one group that the linker rescans.
#   brevikon_link(TARGET LIBRARY... BACKEND platform_terminal|platform_memory)
function(brevikon_link target)
  cmake_parse_arguments(L "" "BACKEND" "" ${ARGN})
  if(NOT L_BACKEND)
    message(FATAL_ERROR "brevikon_link(${target}): no BACKEND")
  endif()
  target_link_libraries(${target} PRIVATE ${L_UNPARSED_ARGUMENTS} "$<LINK_GROUP:RESCAN,platform_core,${L_BACKEND}>")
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
