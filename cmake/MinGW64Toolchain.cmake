# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORVELIUM_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORVELIUM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVELIUM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVELIUM_MINGW_PREFIX}-windres)
set(CMAKE_AR ${QUORVELIUM_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUORVELIUM_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries cross-built by scripts/build-windows.sh land in its prefix; kept in
# the cache so later re-configurations find them without the script.
if(DEFINED ENV{QUORVELIUM_WINDOWS_PREFIX})
    set(QUORVELIUM_WINDOWS_PREFIX "$ENV{QUORVELIUM_WINDOWS_PREFIX}" CACHE PATH "Prefix of the cross-built libraries")
endif()
set(CMAKE_FIND_ROOT_PATH ${QUORVELIUM_WINDOWS_PREFIX} /usr/${QUORVELIUM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One executable each, no runtime DLLs beside it; release builds without symbols.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
