# The Viewer's executable images, one per machine (x86-64, aarch64) and
# one each for Windows and DOS (below). Every
# source the Viewer runs on is compiled freestanding and linked static,
# without a C library (viewer/MACHINE/viewer_elf, which runs on its own too,
# for debugging; viewer_elf_shares is the same without link-time
# optimisation, for the size report), with the machine's own start code,
# runtime functions and system calls (viewer/linux/MACHINE, platform/linux/MACHINE). The
# build-time tool packs its loadable bytes behind the machine's unpacker into
# a self-expanding ELF, holds that to the room before the colour bytes of a
# self-listing file, prints its size and each group's share on every build,
# and writes it out as a C++ constant for the viewer_image library that the
# Converter links. The host's image is built with the project's compiler,
# the other machine's with the cross compiler of the Debian archive
# (g++-aarch64-linux-gnu on x86-64), where it is installed.

# The image's limit, from the one header of the file layout.
set(viewer_layout_header ${CMAKE_SOURCE_DIR}/viewer/file_layout.h)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${viewer_layout_header})
file(STRINGS ${viewer_layout_header} viewer_limit_line REGEX "ViewerImageLimit = [0-9]+;")
string(REGEX MATCH "[0-9]+" VIEWER_IMAGE_LIMIT "${viewer_limit_line}")
if(NOT VIEWER_IMAGE_LIMIT)
  message(FATAL_ERROR "No ViewerImageLimit in ${viewer_layout_header}")
endif()
# The image's segment starts here, 64 KiB below the program's place; the
# unpacker's code follows the image's headers: the ELF header (64 bytes), the
# segment's header (56) and the type and flags of the stack's header (8).
set(VIEWER_UNPACKER_TEXT 0x3F0080)
# Calls kept as calls at a function's end, and loops without the rewriting
# of their induction variables: the x86-64 image packs 112 bytes smaller,
# the aarch64 one 48, and End and the search over 256 MiB stay within 4 %
# of their time (bench/viewer_bench.sh).
set(viewer_freestanding_options -Os -fno-optimize-sibling-calls -fno-ivopts -fno-tree-loop-ivcanon
  -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector -fno-stack-clash-protection
  -fno-pic -fno-pie -ffunction-sections -fdata-sections -fno-ident -fno-jump-tables)
# What -Os still trades for speed, measured on the packed image of both
# machines (x86-64 and aarch64 each about 600 bytes smaller with all of them):
# scheduling, which interleaves independent instructions so that the same
# steps rarely come out as the same bytes twice; copies of code hoisted out
# of loops or into both arms of a branch; registers kept across calls by
# saving them around each call; conditional moves; redundancy elimination
# that keeps values alive in registers for longer; and the peephole pass,
# whose wider forms pack worse than the plain ones. The Viewer's hot loops
# (the search and the block formatting, 16 bytes at a time) keep their
# speed: their work is in the vector compares, which none of these changes.
set(viewer_size_options -fno-schedule-insns2 -fno-caller-saves -fno-optimize-sibling-calls -fno-if-conversion
  -fno-tree-loop-optimize -fno-expensive-optimizations -fno-code-hoisting -fno-move-loop-invariants -fno-shrink-wrap
  -fno-tree-pre -fno-tree-loop-im -fno-peephole2 -fno-tree-dominator-opts)
# Per machine: x86-64 without the landing pads of branch protection, with
# data aligned no more than the ABI asks and the stack kept to 8 bytes (the
# few places that need 16 align it themselves; nothing outside the program
# calls into it but the kernel's signal delivery); aarch64 with the tiny code
# model, where the program and its data lie within 1 MiB and one ADR takes
# an address that otherwise needs ADRP and ADD (about 600 bytes of program),
# and pointer analysis across modules (-fipa-pta, which x86-64 takes too).
# Then the passes whose absence packs smaller on some machines alone: the
# forward propagation and the straight-line strength reduction on both
# Linux machines (aarch64 41 bytes less of packed program) and Windows;
# the phi optimisations on x86-64 (with -fipa-pta 30 bytes less there; on
# aarch64 and Windows they packed larger, on DOS so did the other two).
set(viewer_machine_options_x86_64 -fcf-protection=none -malign-data=abi -mpreferred-stack-boundary=3
  -fno-forward-propagate -fno-tree-slsr -fipa-pta -fno-ssa-phiopt -fno-tree-phiprop)
set(viewer_machine_options_aarch64 -mcmodel=tiny -mbranch-protection=none -fipa-pta -fno-reorder-blocks
  -fno-ira-hoist-pressure -fno-guess-branch-probability -fno-forward-propagate -fno-tree-slsr)
set(viewer_static_options -nostdlib -static -no-pie -Wl,--gc-sections -Wl,-N -Wl,-z,noseparate-code
  -Wl,-z,norelro -Wl,--build-id=none -Wl,--no-warn-rwx-segments)
set(viewer_image_dir ${CMAKE_BINARY_DIR}/viewer)
set(viewer_machine_triple_x86_64 x86_64-linux-gnu)
set(viewer_machine_triple_aarch64 aarch64-linux-gnu)

# Without a terminal backend no Viewer can be built, and a Converter without
# its Viewer would write files that cannot show themselves.
if(NOT PLATFORM_TERMINAL_SOURCES)
  message(FATAL_ERROR "No terminal backend (PLATFORM_TERMINAL_SOURCES): the Viewer image cannot be built")
endif()

set(viewer_image_sources ${PLATFORM_SHARED_SOURCES} ${PLATFORM_LINUX_SOURCES} ${PLATFORM_TERMINAL_SOURCES}
  ${TOOLKIT_SOURCES} ${VIEWER_SOURCES} viewer/viewer_entry.cpp viewer/viewer_runtime.cpp)
# Each machine's block copies and fills, which the Windows image of x86-64
# shares; the x86-64 decoder that both x86-64 unpackers include
# (viewer/x86_64/decoder.s) is no source of its own.
set(viewer_runtime_x86_64 viewer/x86_64/runtime.cpp)
set(viewer_runtime_aarch64 viewer/linux/aarch64/runtime.cpp)
set(viewer_decoder_x86_64 ${CMAKE_SOURCE_DIR}/viewer/x86_64/decoder.s)
set(viewer_decoder_aarch64)
# The groups whose shares the size report shows; the last takes the rest.
string(REPLACE ";" "," platform_files "${PLATFORM_SHARED_SOURCES};${PLATFORM_LINUX_SOURCES}")
string(REPLACE ";" "," terminal_files "${PLATFORM_TERMINAL_SOURCES}")
string(REPLACE ";" "," toolkit_files "${TOOLKIT_SOURCES}")
set(viewer_image_groups "platform=${platform_files}" "terminal backend=${terminal_files}" "toolkit=${toolkit_files}"
  "viewer=")

# The image of one machine from its linked program, the map of its plain
# link and its unpacker (further arguments: what makes the map): packed,
# checked, reported with the shares of the groups in
# viewer_image_groups_${machine} (or viewer_image_groups), and written as the
# source ${dir}/viewer_image.cpp, which defines the constant
# ${viewer_image_name_${machine}}.
set(viewer_image_name_x86_64 ViewerImageX86_64)
set(viewer_image_name_aarch64 ViewerImageAarch64)
set(viewer_image_name_dos ViewerImageDos)
function(viewer_image_from machine dir program map unpacker)
  set(groups ${viewer_image_groups})
  if(viewer_image_groups_${machine})
    set(groups ${viewer_image_groups_${machine}})
  endif()
  add_custom_command(OUTPUT ${dir}/viewer.img ${dir}/viewer_image.cpp
    COMMAND viewer_image_tool ${program} ${map} ${unpacker} ${VIEWER_IMAGE_LIMIT} ${dir}/viewer.img
      ${dir}/viewer_image.cpp ${viewer_image_name_${machine}} ${groups}
    DEPENDS ${program} ${unpacker} viewer_image_tool ${ARGN}
    COMMENT "Viewer image (${machine})"
    VERBATIM)
endfunction()

# The host's image, with the project's compiler. Compiled once, with the
# compiler's intermediate form kept beside the machine code (fat LTO
# objects): the image is linked with link-time optimisation across all
# modules, and a plain link of the same objects gives, in its map, what each
# group of sources takes. -Os comes after the build type's optimisation
# level and wins. The runtime functions stay outside link-time optimisation,
# which could drop them before the code generator asks for them. One segment
# (-N) without page alignment, unused functions dropped, no build id: the
# alignment of separate segments alone would cost more than the whole
# program.
function(viewer_image_native machine)
  set(dir ${viewer_image_dir}/${machine})
  set(options ${viewer_freestanding_options} ${viewer_size_options} ${viewer_machine_options_${machine}})
  set(sources ${viewer_image_sources} viewer/linux/${machine}/start.cpp ${viewer_runtime_${machine}})
  list(TRANSFORM sources PREPEND ${CMAKE_SOURCE_DIR}/)
  add_library(viewer_image_objects OBJECT ${sources})
  set_target_properties(viewer_image_objects PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(viewer_image_objects PRIVATE ${options} -flto -ffat-lto-objects)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${viewer_runtime_${machine}} ${CMAKE_SOURCE_DIR}/viewer/viewer_runtime.cpp
    PROPERTIES COMPILE_OPTIONS -fno-lto)

  add_executable(viewer_elf $<TARGET_OBJECTS:viewer_image_objects>)
  set_target_properties(viewer_elf PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir} LINKER_LANGUAGE CXX)
  target_link_options(viewer_elf PRIVATE ${options} -flto ${viewer_static_options})

  add_executable(viewer_elf_shares $<TARGET_OBJECTS:viewer_image_objects>)
  set_target_properties(viewer_elf_shares PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir} LINKER_LANGUAGE CXX)
  target_link_options(viewer_elf_shares PRIVATE -fno-lto ${viewer_static_options} -Wl,-Map=${dir}/viewer.map)

  add_executable(viewer_unpacker ${CMAKE_SOURCE_DIR}/viewer/linux/${machine}/unpacker.cpp)
  set_target_properties(viewer_unpacker PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir} POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(viewer_unpacker PRIVATE ${options} -fno-tree-loop-distribute-patterns -Wa,-I${CMAKE_SOURCE_DIR})
  set_source_files_properties(${CMAKE_SOURCE_DIR}/viewer/linux/${machine}/unpacker.cpp PROPERTIES
    OBJECT_DEPENDS "${viewer_decoder_${machine}}")
  target_link_options(viewer_unpacker PRIVATE ${viewer_static_options} -Wl,-Ttext=${VIEWER_UNPACKER_TEXT})

  viewer_image_from(${machine} ${dir} $<TARGET_FILE:viewer_elf> ${dir}/viewer.map $<TARGET_FILE:viewer_unpacker>
    viewer_elf_shares)
endfunction()

# Another machine's image, with its cross compiler: the same steps as
# commands, one object per source with its header dependencies. What the
# machine's build takes, unless it says otherwise (the DOS image does):
# viewer_image_sources_${machine}, the sources with the machine's start
# code and runtime; viewer_image_includes_${machine}, its folders;
# viewer_image_link_${machine}, the link's options; and its unpacker's
# source and link options.
function(viewer_image_cross machine compiler)
  set(dir ${viewer_image_dir}/${machine})
  set(sources ${viewer_image_sources} viewer/linux/${machine}/start.cpp ${viewer_runtime_${machine}})
  set(includes platform/linux/${machine} viewer/linux)
  set(link ${viewer_static_options})
  set(unpacker_source viewer/linux/${machine}/unpacker.cpp)
  set(unpacker_link ${viewer_static_options} -Wl,-Ttext=${VIEWER_UNPACKER_TEXT})
  foreach(setting sources includes link unpacker_source unpacker_link)
    if(viewer_image_${setting}_${machine})
      set(${setting} ${viewer_image_${setting}_${machine}})
    endif()
  endforeach()
  list(TRANSFORM includes PREPEND -I${CMAKE_SOURCE_DIR}/)
  set(options -std=c++20 -Wall -Wextra ${viewer_freestanding_options} ${viewer_size_options} ${viewer_machine_options_${machine}}
    -I${CMAKE_SOURCE_DIR} ${includes})
  set(objects)
  foreach(source ${sources})
    # Objects named after their sources, folders included, as the size
    # report finds them in the map.
    set(object ${dir}/objects/${source}.o)
    get_filename_component(folder ${object} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    set(lto -flto -ffat-lto-objects)
    if(source MATCHES "runtime\\.cpp$")
      set(lto -fno-lto -fno-tree-loop-distribute-patterns)
    endif()
    add_custom_command(OUTPUT ${object}
      COMMAND ${compiler} ${options} ${lto} -MD -MF ${object}.d -c ${CMAKE_SOURCE_DIR}/${source} -o ${object}
      DEPENDS ${CMAKE_SOURCE_DIR}/${source}
      DEPFILE ${object}.d
      COMMENT "Viewer (${machine}): ${source}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  add_custom_command(OUTPUT ${dir}/viewer_elf
    COMMAND ${compiler} ${options} -flto ${objects} ${link} -o ${dir}/viewer_elf
    ${viewer_image_check_${machine}}
    DEPENDS ${objects} ${viewer_image_link_depends_${machine}}
    COMMENT "Viewer (${machine}): linking"
    VERBATIM)
  add_custom_command(OUTPUT ${dir}/viewer_elf_shares ${dir}/viewer.map
    COMMAND ${compiler} -fno-lto ${objects} ${link} -Wl,-Map=${dir}/viewer.map -o ${dir}/viewer_elf_shares
    DEPENDS ${objects} ${viewer_image_link_depends_${machine}}
    VERBATIM)
  set(unpacker_source ${CMAKE_SOURCE_DIR}/${unpacker_source})
  add_custom_command(OUTPUT ${dir}/viewer_unpacker
    COMMAND ${compiler} ${options} -MD -MF ${dir}/viewer_unpacker.d ${unpacker_source} ${unpacker_link}
      -o ${dir}/viewer_unpacker
    DEPENDS ${unpacker_source} ${viewer_decoder_${machine}}
    DEPFILE ${dir}/viewer_unpacker.d
    VERBATIM)
  viewer_image_from(${machine} ${dir} ${dir}/viewer_elf ${dir}/viewer.map ${dir}/viewer_unpacker ${dir}/viewer.map)
endfunction()

# The Windows image (x86-64, PE32+ console program) with Debian's mingw
# cross compiler, and nasm for its DOS stub: the shared sources with the
# Windows system layer (platform/windows) in place of the terminal backend
# and the Linux files (the terminal codec only for the glyphs of the text
# written into a pipe), its start code and unpacker
# (viewer/windows), linked once with the unpacker by viewer/windows/viewer.ld
# and packed by viewer_pe_image_tool. Its options are x86-64's but the
# 8-byte stack (Windows' calling convention keeps the stack on 16 bytes
# across every call into kernel32), with the small code model: the program
# lies in the low 2 GiB, and external data needs no pointer of its own;
# and code without alignment: mingw's compiler aligns functions to 16 bytes
# even at -Os, and so does its assembler each function's own section, which
# the link-time optimisation therefore makes none of (450 bytes less); and
# no stack probes: the stack's megabyte is committed whole when the program
# starts (--stack), so no page of it waits behind a guard page.
set(viewer_image_name_windows ViewerImageWindows)
set(viewer_windows_sources ${PLATFORM_SHARED_SOURCES} ${PLATFORM_WINDOWS_SOURCES} ${PLATFORM_TERMINAL_CODEC_SOURCES}
  ${TOOLKIT_SOURCES} ${VIEWER_SOURCES} viewer/viewer_runtime.cpp viewer/windows/start.cpp ${viewer_runtime_x86_64}
  viewer/windows/unpacker.cpp viewer/windows/kernel32_functions.cpp)
# Outside link-time optimisation: the runtime functions, and the unpacker's
# part of the image, which the linker script places by its sections.
set(viewer_windows_plain viewer/viewer_runtime.cpp ${viewer_runtime_x86_64} viewer/windows/unpacker.cpp
  platform/windows/console_alone.cpp viewer/windows/kernel32_functions.cpp)
set(viewer_windows_link_options -nostdlib -static -Wl,--gc-sections -Wl,-T,${CMAKE_SOURCE_DIR}/viewer/windows/viewer.ld
  -Wl,-e,UnpackEntry -Wl,--image-base,0x400000 -Wl,--disable-dynamicbase
  -Wl,--disable-high-entropy-va -Wl,--disable-reloc-section -Wl,--subsystem,console -Wl,--file-alignment,0x200
  -Wl,--section-alignment,0x1000 -Wl,--no-insert-timestamp -Xlinker --stack -Xlinker 0x100000,0x100000)
function(viewer_image_windows compiler nasm)
  set(machine windows)
  set(dir ${viewer_image_dir}/${machine})
  set(options -std=c++20 -Wall -Wextra ${viewer_freestanding_options} ${viewer_size_options}
    -fcf-protection=none -malign-data=abi -fno-forward-propagate -fno-tree-slsr -mcmodel=small
    -falign-functions=1 -falign-jumps=1 -falign-loops=1 -falign-labels=1 -mno-stack-arg-probe -I${CMAKE_SOURCE_DIR} -I${CMAKE_SOURCE_DIR}/platform/linux/x86_64
    -I${CMAKE_SOURCE_DIR}/viewer/linux)
  # mingw's compiler puts zeroed data into .data$NAME sections with
  # -fdata-sections, where it would take room in the file.
  list(REMOVE_ITEM options -fno-pic -fno-pie -fno-stack-clash-protection -fdata-sections)
  set(objects)
  foreach(source ${viewer_windows_sources})
    set(object ${dir}/objects/${source}.o)
    get_filename_component(folder ${object} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    set(lto -flto -ffat-lto-objects)
    if(source IN_LIST viewer_windows_plain)
      set(lto -fno-lto -fno-tree-loop-distribute-patterns -Wa,-I${CMAKE_SOURCE_DIR})
    endif()
    add_custom_command(OUTPUT ${object}
      COMMAND ${compiler} ${options} ${lto} -MD -MF ${object}.d -c ${CMAKE_SOURCE_DIR}/${source} -o ${object}
      DEPENDS ${CMAKE_SOURCE_DIR}/${source} ${viewer_decoder_x86_64}
      DEPFILE ${object}.d
      COMMENT "Viewer (${machine}): ${source}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(script ${CMAKE_SOURCE_DIR}/viewer/windows/viewer.ld)
  set(link_options ${options})
  list(REMOVE_ITEM link_options -ffunction-sections)
  add_custom_command(OUTPUT ${dir}/viewer.exe
    COMMAND ${compiler} ${link_options} -flto ${objects} ${viewer_windows_link_options} -o ${dir}/viewer.exe
    DEPENDS ${objects} ${script}
    COMMENT "Viewer (${machine}): linking"
    VERBATIM)
  add_custom_command(OUTPUT ${dir}/viewer_shares.exe ${dir}/viewer.map
    COMMAND ${compiler} -fno-lto ${objects} ${viewer_windows_link_options} -Wl,-Map=${dir}/viewer.map
      -o ${dir}/viewer_shares.exe
    DEPENDS ${objects} ${script}
    VERBATIM)
  add_custom_command(OUTPUT ${dir}/dos_stub.bin
    COMMAND ${nasm} -f bin ${CMAKE_SOURCE_DIR}/viewer/windows/dos_stub.asm -o ${dir}/dos_stub.bin
    DEPENDS ${CMAKE_SOURCE_DIR}/viewer/windows/dos_stub.asm
    VERBATIM)
  string(REPLACE ";" "," platform "${PLATFORM_SHARED_SOURCES};platform/windows/system_files.cpp")
  string(REPLACE ";" "," backend "platform/windows/console_backend.cpp;platform/windows/console_keys.cpp;${PLATFORM_TERMINAL_CODEC_SOURCES}")
  add_custom_command(OUTPUT ${dir}/viewer.img ${dir}/viewer_image.cpp
    COMMAND viewer_pe_image_tool ${dir}/viewer.exe ${dir}/viewer.map ${dir}/dos_stub.bin ${VIEWER_IMAGE_LIMIT}
      ${dir}/viewer.img ${dir}/viewer_image.cpp ${viewer_image_name_${machine}} UnpackProgramFunctions
      "platform=${platform}" "console backend=${backend}" "toolkit=${toolkit_files}"
      "kernel32 names=viewer/windows/kernel32_functions.cpp" "viewer="
    DEPENDS ${dir}/viewer.exe ${dir}/viewer.map ${dir}/dos_stub.bin viewer_pe_image_tool
    COMMENT "Viewer image (${machine})"
    VERBATIM)
  # For the test that links the Viewer with a list of kernel32 names of
  # its own (tests/tools).
  set_property(GLOBAL PROPERTY BREVIKON_WINDOWS_OPTIONS ${options})
  set_property(GLOBAL PROPERTY BREVIKON_WINDOWS_OBJECTS ${objects})
  set_property(GLOBAL PROPERTY BREVIKON_WINDOWS_LINK ${viewer_windows_link_options})
endfunction()

# Every machine whose image this build can make; the host's first, as the
# Converter writes it by default.
set(viewer_image_sources_built)
set(viewer_image_names)
foreach(machine ${BREVIKON_HOST_MACHINE} ${BREVIKON_MACHINES})
  if(machine IN_LIST viewer_images_done)
    continue()
  endif()
  list(APPEND viewer_images_done ${machine})
  if(machine STREQUAL BREVIKON_HOST_MACHINE)
    viewer_image_native(${machine})
  else()
    find_program(BREVIKON_CXX_${machine} ${viewer_machine_triple_${machine}}-g++)
    if(NOT BREVIKON_CXX_${machine})
      message(WARNING "No ${viewer_machine_triple_${machine}}-g++: the Converter of this build carries no "
        "Viewer for ${machine}. tools/install_test_deps.sh installs the cross compiler.")
      continue()
    endif()
    viewer_image_cross(${machine} ${BREVIKON_CXX_${machine}})
  endif()
  list(APPEND viewer_image_sources_built ${viewer_image_dir}/${machine}/viewer_image.cpp)
  list(APPEND viewer_image_names ${viewer_image_name_${machine}})
endforeach()
find_program(BREVIKON_CXX_windows x86_64-w64-mingw32-g++)
find_program(BREVIKON_NASM nasm)
if(BREVIKON_CXX_windows AND BREVIKON_NASM)
  viewer_image_windows(${BREVIKON_CXX_windows} ${BREVIKON_NASM})
  list(APPEND viewer_image_sources_built ${viewer_image_dir}/windows/viewer_image.cpp)
  list(APPEND viewer_image_names ${viewer_image_name_windows})
else()
  message(WARNING "No x86_64-w64-mingw32-g++ or no nasm: the Converter of this build carries no Viewer for "
    "Windows. tools/install_test_deps.sh installs g++-mingw-w64-x86-64 and nasm.")
endif()

# The DOS image: the same Viewer sources, for the 386 in real mode with
# 32-bit offsets (viewer/dos/start.cpp), compiled by g++ for the 386's
# 16-bit mode (-m16 writes 32-bit code with the prefixes that the 16-bit
# mode needs; Debian has no compiler of 8086 code), with the DOS start code,
# runtime, unpacker and linker script (viewer/dos) and the console backend
# and files of DOS (platform/dos) where the Linux images have theirs, and
# the document as text in DOS's own form (viewer/dos/text_output.cpp). Packed like
# the others, as an MZ executable (tools/dos_image.h). Built where a g++ for
# x86 is found that writes code for the 16-bit mode (the project's compiler
# on x86-64, the cross compiler elsewhere); otherwise the Converter carries
# no DOS Viewer and says so for --arch=dos.
#   -march=i386                 any 386 or later
#   -mregparm=3                 arguments in registers: 80 bytes less of packed image
#   -mstringop-strategy=libcall the compiler's own string instructions would
#                               take 16-bit offsets: the runtime's take 32-bit ones
#   --param=min-pagesize=0      the start code reads the program segment prefix
#                               at offset 80h, which GCC would take for a null pointer's field
#   -Wno-psabi                  the 16-byte vector types without SSE: nothing but
#                               the program calls its functions
set(viewer_machine_options_dos -m16 -march=i386 -mregparm=3 -mstringop-strategy=libcall --param=min-pagesize=0
  -Wno-psabi)
set(viewer_sources_dos ${VIEWER_SOURCES})
list(REMOVE_ITEM viewer_sources_dos viewer/text_output.cpp)
set(viewer_image_sources_dos ${PLATFORM_SHARED_SOURCES} ${PLATFORM_DOS_SOURCES} ${TOOLKIT_SOURCES}
  ${viewer_sources_dos} viewer/viewer_entry.cpp viewer/viewer_runtime.cpp viewer/dos/start.cpp viewer/dos/runtime.cpp
  viewer/dos/text_output.cpp)
set(viewer_image_includes_dos platform/dos viewer/dos)
set(viewer_image_link_dos -nostdlib -static -Wl,--gc-sections -Wl,-N -Wl,--build-id=none -Wl,--no-warn-rwx-segments
  -Wl,-m,elf_i386 -Wl,-T,${CMAKE_SOURCE_DIR}/viewer/dos/viewer.ld)
set(viewer_image_link_depends_dos ${CMAKE_SOURCE_DIR}/viewer/dos/viewer.ld ${CMAKE_SOURCE_DIR}/tools/check_real_mode_code.sh)
set(viewer_image_unpacker_source_dos viewer/dos/unpacker.cpp)
set(viewer_image_unpacker_link_dos -nostdlib -static -Wl,-N -Wl,-Ttext=0 -Wl,--build-id=none -Wl,--no-warn-rwx-segments
  -Wl,-m,elf_i386)
set(viewer_image_check_dos COMMAND ${CMAKE_SOURCE_DIR}/tools/check_real_mode_code.sh ${CMAKE_OBJDUMP}
  ${viewer_image_dir}/dos/viewer_elf)
string(REPLACE ";" "," dos_files "${PLATFORM_DOS_SOURCES}")
string(REPLACE ";" "," platform_shared_files "${PLATFORM_SHARED_SOURCES}")
set(viewer_image_groups_dos "platform=${platform_shared_files}" "DOS services=${dos_files}" "toolkit=${toolkit_files}"
  "viewer=")

if(BREVIKON_HOST_MACHINE STREQUAL x86_64)
  set(BREVIKON_CXX_dos ${CMAKE_CXX_COMPILER})
else()
  find_program(BREVIKON_CXX_dos x86_64-linux-gnu-g++)
endif()
if(BREVIKON_CXX_dos AND NOT DEFINED BREVIKON_DOS_COMPILER_WORKS)
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/dos_probe.cpp)
  file(WRITE ${probe} "extern \"C\" void _start() { for (;;) {} }\n")
  execute_process(COMMAND ${BREVIKON_CXX_dos} ${viewer_machine_options_dos} -ffreestanding -nostdlib -static
      -Wl,-m,elf_i386 ${probe} -o ${CMAKE_BINARY_DIR}/CMakeFiles/dos_probe
    RESULT_VARIABLE dos_probe_failed OUTPUT_QUIET ERROR_QUIET)
  if(dos_probe_failed)
    set(BREVIKON_DOS_COMPILER_WORKS OFF CACHE INTERNAL "")
  else()
    set(BREVIKON_DOS_COMPILER_WORKS ON CACHE INTERNAL "")
  endif()
endif()
if(BREVIKON_CXX_dos AND BREVIKON_DOS_COMPILER_WORKS)
  viewer_image_cross(dos ${BREVIKON_CXX_dos})
  list(APPEND viewer_image_sources_built ${viewer_image_dir}/dos/viewer_image.cpp)
  list(APPEND viewer_image_names ${viewer_image_name_dos})
  # For the tests of the check of its code.
  set(BREVIKON_DOS_VIEWER ON PARENT_SCOPE)
  set(BREVIKON_CXX_dos ${BREVIKON_CXX_dos} PARENT_SCOPE)
else()
  message(WARNING "No g++ for x86 that writes code for the 16-bit mode (-m16): the Converter of this build carries "
    "no Viewer for DOS. tools/install_test_deps.sh installs what it needs.")
endif()


# A table of the images built, the first of the names first: the one that a
# Converter built for that machine writes by default.
function(viewer_image_table path first)
  set(names ${viewer_image_names})
  list(REMOVE_ITEM names ${first})
  list(PREPEND names ${first})
  list(JOIN names ", " declared)
  list(TRANSFORM names PREPEND "&" OUTPUT_VARIABLE addresses)
  list(JOIN addresses ", " addresses)
  list(LENGTH names count)
  file(CONFIGURE OUTPUT ${path} CONTENT
"// Generated by the build: the Viewer images it made, ${first} first.
#include \"viewer/viewer_image.h\"

extern const ViewerImage ${declared};
const ViewerImage* const ViewerImages[] = {${addresses}};
const unsigned ViewerImageCount = ${count};
")
endfunction()

set(viewer_table_source ${viewer_image_dir}/viewer_images.cpp)
viewer_image_table(${viewer_table_source} ${viewer_image_name_${BREVIKON_HOST_MACHINE}})
# For a Converter of another machine (the tests build one): its table and
# the image sources.
foreach(machine ${viewer_images_done})
  if(NOT machine STREQUAL BREVIKON_HOST_MACHINE AND BREVIKON_CXX_${machine})
    set(table ${viewer_image_dir}/viewer_images_${machine}_first.cpp)
    viewer_image_table(${table} ${viewer_image_name_${machine}})
    set_property(GLOBAL PROPERTY BREVIKON_VIEWER_IMAGE_SOURCES_${machine} ${table} ${viewer_image_sources_built})
  endif()
endforeach()

add_library(viewer_image STATIC ${viewer_table_source} ${viewer_image_sources_built})
