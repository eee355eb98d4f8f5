# hidapi as one target, quorvelium_hidapi_backend: the system's hidraw back end on Linux,
# and on Windows its windows/hid.c compiled from the Debian source package (it
# loads hid.dll at run time, so nothing is linked for it).
if(WIN32)
    set(QUORVELIUM_HIDAPI_SOURCE_DIR "" CACHE PATH "Unpacked hidapi source package")
    if(NOT EXISTS "${QUORVELIUM_HIDAPI_SOURCE_DIR}/windows/hid.c")
        message(FATAL_ERROR "QUORVELIUM_HIDAPI_SOURCE_DIR must point at an unpacked hidapi source (scripts/build-windows.sh fetches it)")
    endif()
    add_library(quorvelium_hidapi_backend STATIC "${QUORVELIUM_HIDAPI_SOURCE_DIR}/windows/hid.c")
    target_include_directories(quorvelium_hidapi_backend SYSTEM PUBLIC
        "${QUORVELIUM_HIDAPI_SOURCE_DIR}/hidapi" "${QUORVELIUM_HIDAPI_SOURCE_DIR}/windows")
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
    add_library(quorvelium_hidapi_backend INTERFACE)
    target_link_libraries(quorvelium_hidapi_backend INTERFACE PkgConfig::HIDAPI)
endif()
