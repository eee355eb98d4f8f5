# The Windows installer, made with NSIS (Debian's makensis) from the two
# executables: build-windows/Quorvelium-<version>-setup.exe.
find_program(QUORVELIUM_MAKENSIS makensis)
if(QUORVELIUM_MAKENSIS)
    set(QUORVELIUM_INSTALLER "${CMAKE_BINARY_DIR}/Quorvelium-${PROJECT_VERSION}-setup.exe")
    set(QUORVELIUM_INSTALLER_SCRIPT "${CMAKE_SOURCE_DIR}/packaging/windows/Quorvelium.nsi")
    add_custom_command(
        OUTPUT "${QUORVELIUM_INSTALLER}"
        COMMAND "${QUORVELIUM_MAKENSIS}" -V2 -NOCD
                "-DVERSION=${PROJECT_VERSION}"
                "-DBIN_DIR=${QUORVELIUM_BIN_DIR}"
                "-DOUT_FILE=${QUORVELIUM_INSTALLER}"
                "${QUORVELIUM_INSTALLER_SCRIPT}"
        DEPENDS Quorvelium QuorveliumDemo "${QUORVELIUM_INSTALLER_SCRIPT}"
        COMMENT "Making the installer with makensis"
        VERBATIM)
    add_custom_target(quorvelium_installer DEPENDS "${QUORVELIUM_INSTALLER}")
else()
    add_custom_target(quorvelium_installer
        COMMAND "${CMAKE_COMMAND}" -E echo "makensis (Debian's nsis) is not installed" COMMAND false
        VERBATIM)
endif()
