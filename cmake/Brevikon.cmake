# The libraries of the system call each other in both directions (the console
# calls the backend, the backend feeds the keyboard buffer), so programs link
# them as one group that the linker rescans.
function(brevikon_link target)
  string(REPLACE ";" "," group "${ARGN}")
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${group}>")
endfunction()

# Library code is written without exceptions, so that the same sources build
# the freestanding Viewer.
function(brevikon_library name)
  add_library(${name} STATIC ${ARGN})
  target_compile_options(${name} PRIVATE -fno-exceptions)
endfunction()
