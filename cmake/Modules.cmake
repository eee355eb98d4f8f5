# One static library per source folder. A module sees the headers of its own
# folder and of the modules it links, nothing else: each gets an include root
# in the build tree holding a single link to its folder, so an include of a
# module it does not declare fails to compile instead of quietly closing a loop.
#
#   quorvelium_module(<folder> [SOURCES files...] [EXCLUDE regex...]
#                     [PUBLIC targets...] [PRIVATE targets...])
#
# Without SOURCES the folder's *.cpp are taken; EXCLUDE drops matching ones.
# The library is named quorvelium_<folder>.
function(quorvelium_module_root folder)
    set(root "${CMAKE_BINARY_DIR}/module-headers/${folder}")
    if(NOT EXISTS "${root}/${folder}")
        file(MAKE_DIRECTORY "${root}")
        file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
    endif()
    set(QUORVELIUM_MODULE_ROOT "${root}" PARENT_SCOPE)
endfunction()

function(quorvelium_module folder)
    cmake_parse_arguments(M "" "" "SOURCES;EXCLUDE;PUBLIC;PRIVATE" ${ARGN})
    if(M_SOURCES)
        set(sources ${M_SOURCES})
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    endif()
    foreach(pattern IN LISTS M_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    set(target "quorvelium_${folder}")
    add_library(${target} STATIC ${sources})
    quorvelium_module_root(${folder})
    target_include_directories(${target} PUBLIC "${QUORVELIUM_MODULE_ROOT}")
    target_link_libraries(${target} PUBLIC ${M_PUBLIC} PRIVATE ${M_PRIVATE})
    quorvelium_warnings(${target})
endfunction()
