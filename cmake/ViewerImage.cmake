# The Viewer's executable image. Every source the Viewer runs on is compiled
# freestanding and linked static, without a C library (viewer_elf, which runs
# on its own too, for debugging; viewer_elf_shares is the same without
# link-time optimisation, for the size report). The build-time tool packs its loadable bytes
# behind a small unpacker into a self-expanding ELF, holds that to the room
# before the colour bytes of a self-listing file, prints its size and each
# group's share on every build, and writes it out as the C++ constant
# ViewerImage for the viewer_image library that the Converter links.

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
set(viewer_freestanding_options -Os -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector -fno-stack-clash-protection
  -fno-pic -fno-pie -fcf-protection=none -ffunction-sections -fdata-sections -fno-ident -fno-jump-tables -malign-data=abi)
set(viewer_static_options -nostdlib -static -no-pie -Wl,--gc-sections -Wl,-N -Wl,-z,noseparate-code
  -Wl,-z,norelro -Wl,--build-id=none -Wl,--no-warn-rwx-segments)
set(viewer_image_dir ${CMAKE_BINARY_DIR}/viewer)
set(viewer_map ${viewer_image_dir}/viewer.map)
set(viewer_image_file ${viewer_image_dir}/viewer.img)
set(viewer_image_source ${viewer_image_dir}/viewer_image.cpp)

# Without a terminal backend no Viewer can be built, and a Converter without
# its Viewer would write files that cannot show themselves.
if(NOT PLATFORM_TERMINAL_SOURCES)
  message(FATAL_ERROR "No terminal backend (PLATFORM_TERMINAL_SOURCES): the Viewer image cannot be built")
endif()

set(viewer_image_sources ${PLATFORM_SHARED_SOURCES} ${PLATFORM_TERMINAL_SOURCES} ${TOOLKIT_SOURCES}
  ${VIEWER_SOURCES} viewer/viewer_entry.cpp viewer/viewer_runtime.cpp)
list(TRANSFORM viewer_image_sources PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE viewer_image_paths)

# Compiled once, with the compiler's intermediate form kept beside the
# machine code (fat LTO objects): the image is linked with link-time
# optimisation across all modules, and a plain link of the same objects
# gives, in its map, what each group of sources takes. -Os comes after the
# build type's optimisation level and wins. The runtime functions stay
# outside link-time optimisation, which could drop them before the code
# generator asks for them.
add_library(viewer_image_objects OBJECT ${viewer_image_paths})
set_target_properties(viewer_image_objects PROPERTIES POSITION_INDEPENDENT_CODE OFF)
target_compile_options(viewer_image_objects PRIVATE ${viewer_freestanding_options} -flto -ffat-lto-objects)
set_source_files_properties(${CMAKE_SOURCE_DIR}/viewer/viewer_runtime.cpp PROPERTIES COMPILE_OPTIONS -fno-lto)

# One segment (-N) without page alignment, unused functions dropped, no
# build id: the alignment of separate segments alone would cost more than
# the whole program.
add_executable(viewer_elf $<TARGET_OBJECTS:viewer_image_objects>)
set_target_properties(viewer_elf PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${viewer_image_dir} LINKER_LANGUAGE CXX)
target_link_options(viewer_elf PRIVATE ${viewer_freestanding_options} -flto ${viewer_static_options})

add_executable(viewer_elf_shares $<TARGET_OBJECTS:viewer_image_objects>)
set_target_properties(viewer_elf_shares PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${viewer_image_dir} LINKER_LANGUAGE CXX)
target_link_options(viewer_elf_shares PRIVATE -fno-lto ${viewer_static_options} -Wl,-Map=${viewer_map})

add_executable(viewer_unpacker ${CMAKE_SOURCE_DIR}/viewer/unpacker.cpp)
set_target_properties(viewer_unpacker PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${viewer_image_dir}
  POSITION_INDEPENDENT_CODE OFF)
target_compile_options(viewer_unpacker PRIVATE ${viewer_freestanding_options} -fno-tree-loop-distribute-patterns)
target_link_options(viewer_unpacker PRIVATE ${viewer_static_options} -Wl,-Ttext=${VIEWER_UNPACKER_TEXT})

# The groups whose shares the size report shows; the last takes the rest.
string(REPLACE ";" "," platform_files "${PLATFORM_SHARED_SOURCES}")
string(REPLACE ";" "," terminal_files "${PLATFORM_TERMINAL_SOURCES}")
string(REPLACE ";" "," toolkit_files "${TOOLKIT_SOURCES}")

add_custom_target(viewer_image_build ALL
  COMMAND viewer_image_tool $<TARGET_FILE:viewer_elf> ${viewer_map} $<TARGET_FILE:viewer_unpacker> ${VIEWER_IMAGE_LIMIT}
    ${viewer_image_file} ${viewer_image_source}
    "platform=${platform_files}" "terminal backend=${terminal_files}" "toolkit=${toolkit_files}" "viewer="
  BYPRODUCTS ${viewer_image_file} ${viewer_image_source}
  DEPENDS viewer_elf viewer_elf_shares viewer_unpacker viewer_image_tool
  COMMENT "Viewer image"
  VERBATIM)

add_library(viewer_image STATIC ${viewer_image_source})
add_dependencies(viewer_image viewer_image_build)
