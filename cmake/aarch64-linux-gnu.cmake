# Cross build for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu), linked
# statically so that qemu-user runs the programs without an ARM system root:
#   cmake -S . -B build-cross -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(HW_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${HW_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${HW_CROSS_TRIPLE}-g++)

# Libraries and headers from the cross compiler's own root only, never the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${HW_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
