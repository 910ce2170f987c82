# Cross toolchain for 64-bit ARM Linux with Debian's GCC cross compiler. Test
# programs run under qemu-user, which finds the target's loader and libraries
# in the cross compiler's sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VEKRA_LINUX_TRIPLE aarch64-linux-gnu)

find_program(CMAKE_C_COMPILER NAMES ${VEKRA_LINUX_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VEKRA_LINUX_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${VEKRA_LINUX_TRIPLE}-objdump REQUIRED)
find_program(CMAKE_NM NAMES ${VEKRA_LINUX_TRIPLE}-nm REQUIRED)

find_program(VEKRA_QEMU NAMES qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VEKRA_QEMU} -L /usr/${VEKRA_LINUX_TRIPLE})

# Further roots (an installed vekra, say) may come from -DCMAKE_FIND_ROOT_PATH.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VEKRA_LINUX_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
