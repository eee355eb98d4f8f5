# What the Debian package installs, and the CPack DEB settings that make
# quorvelium_<version>_amd64.deb from it (scripts/package.sh runs cpack).
# The version is the project's one, set once in project().

include(GNUInstallDirs)

set(QUORVELIUM_APP_ID "com.quorvelium.Quorvelium")
set(QUORVELIUM_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging/linux")
set(QUORVELIUM_GENERATED_PACKAGING_DIR "${CMAKE_BINARY_DIR}/packaging")

install(PROGRAMS "$<TARGET_FILE:Quorvelium>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME quorvelium)
install(PROGRAMS "$<TARGET_FILE:QuorveliumDemo>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME quorvelium-demo)
# install(PROGRAMS) is not stripped by CPACK_STRIP_FILES; the build keeps its symbols.
if(CMAKE_STRIP)
    install(CODE "
        foreach(program quorvelium quorvelium-demo)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                RESULT_VARIABLE result)
            if(NOT result EQUAL 0)
                message(FATAL_ERROR \"could not strip \${program}\")
            endif()
        endforeach()")
endif()

install(FILES
    "${QUORVELIUM_PACKAGING_DIR}/${QUORVELIUM_APP_ID}.desktop"
    "${QUORVELIUM_PACKAGING_DIR}/${QUORVELIUM_APP_ID}Demo.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

foreach(size 16 32 48 256)
    install(FILES "${CMAKE_SOURCE_DIR}/resources/icon_${size}.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
        RENAME "${QUORVELIUM_APP_ID}.png")
endforeach()

configure_file("${QUORVELIUM_PACKAGING_DIR}/${QUORVELIUM_APP_ID}.metainfo.xml"
    "${QUORVELIUM_GENERATED_PACKAGING_DIR}/${QUORVELIUM_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${QUORVELIUM_GENERATED_PACKAGING_DIR}/${QUORVELIUM_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The seat-access (uaccess) rule goes where packaged rules live, so no manual step remains.
install(FILES "${QUORVELIUM_PACKAGING_DIR}/50-quorvelium-bootloader.rules"
    DESTINATION "/lib/udev/rules.d")

# Debian wants the copyright, a compressed changelog (a native package's name)
# and a manual page for each program.
configure_file("${QUORVELIUM_PACKAGING_DIR}/changelog.in" "${QUORVELIUM_GENERATED_PACKAGING_DIR}/changelog" @ONLY)
find_program(QUORVELIUM_GZIP gzip REQUIRED)
execute_process(COMMAND "${QUORVELIUM_GZIP}" -9 -n -f -k "${QUORVELIUM_GENERATED_PACKAGING_DIR}/changelog")
install(FILES "${QUORVELIUM_GENERATED_PACKAGING_DIR}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quorvelium")
install(FILES "${QUORVELIUM_PACKAGING_DIR}/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quorvelium")
foreach(page quorvelium quorvelium-demo)
    configure_file("${QUORVELIUM_PACKAGING_DIR}/${page}.1" "${QUORVELIUM_GENERATED_PACKAGING_DIR}/${page}.1" @ONLY)
    execute_process(COMMAND "${QUORVELIUM_GZIP}" -9 -n -f -k "${QUORVELIUM_GENERATED_PACKAGING_DIR}/${page}.1")
    install(FILES "${QUORVELIUM_GENERATED_PACKAGING_DIR}/${page}.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvelium)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quorvelium")
set(CPACK_PACKAGE_CONTACT "Quorvelium maintainers <maintainers@users.noreply.c-seed-3920b175.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion app for the Quorvelium USB MIDI controller")
set(CPACK_PACKAGE_DESCRIPTION
"Shows the controller's status, uploads and edits presets, manages its
snapshots, monitors its MIDI traffic and log, and replaces its firmware
through the USB bootloader. A demo (quorvelium-demo) runs the same app
against a simulated controller, so it can be tried without the hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_FILE_NAME "quorvelium_${PROJECT_VERSION}_amd64")
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${QUORVELIUM_PACKAGING_DIR}/postinst"
    "${QUORVELIUM_PACKAGING_DIR}/postrm")
include(CPack)
