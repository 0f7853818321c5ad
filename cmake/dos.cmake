# Cross-building for MS-DOS: clang's 16-bit real-mode code (386
# instructions), linked by ld.lld with platform/dos/dos.ld into MZ .EXE
# files of one 64 KiB segment. No C library and no C++ runtime: the DOS
# backend brings the few routines the compiler calls.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(PLATFORM_BACKEND dos)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(_dos_dir ${CMAKE_CURRENT_LIST_DIR}/../platform/dos)
get_filename_component(_dos_dir ${_dos_dir} ABSOLUTE)
execute_process(COMMAND clang -print-resource-dir OUTPUT_VARIABLE _clang_resources
  OUTPUT_STRIP_TRAILING_WHITESPACE)

set(_dos_flags "--target=i386-unknown-none-elf -m16 -march=i386 -ffreestanding -fno-exceptions \
-fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic \
-fno-stack-protector -fomit-frame-pointer -ffunction-sections -fdata-sections -fno-builtin -nostdinc \
-nostdlib -isystem ${_dos_dir}/include -isystem ${_clang_resources}/include")
# Set in the cache on every configure, as the configurations' flags below:
# *_INIT seeds only a new build folder, and one configured before a flag
# was added (-fomit-frame-pointer once) would go on building without it.
foreach(_lang C CXX)
  set(CMAKE_${_lang}_FLAGS "${_dos_flags}" CACHE STRING "DOS: the target and a freestanding build" FORCE)
endforeach()
# Size first: the code, the data and the stack share 64 KiB. -Oz, with no
# frame pointer (7 bytes less in every function, and EBP one register more),
# keeps KATSAUS and LASU within their 16 and 8 KB; it leaves 64-bit shifts to
# the backend's runtime routines. CMake appends its own -O3 (or -O2, -O0) to
# a configuration's *_INIT flags, after these, so each configuration's flags
# are set whole, as the cache's first value.
foreach(_lang C CXX)
  foreach(_config RELEASE RELWITHDEBINFO MINSIZEREL DEBUG)
    set(CMAKE_${_lang}_FLAGS_${_config} "-Oz" CACHE STRING "DOS: size first, in every configuration" FORCE)
  endforeach()
endforeach()

# The linker writes the .EXE itself: the script puts the MZ header first.
set(CMAKE_CXX_LINK_EXECUTABLE
  "ld.lld -T ${_dos_dir}/dos.ld --gc-sections --oformat binary -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")
set(CMAKE_C_LINK_EXECUTABLE "${CMAKE_CXX_LINK_EXECUTABLE}")
set(CMAKE_INSTALL_BINDIR . CACHE PATH "The .EXE files lie at the top of the zip")
