# What an installation holds besides the two programs (their install rules sit with them), and
# the Debian package CPack makes of it: cpack -G DEB in the build folder.
include(GNUInstallDirs)

# MAKHZAN_MAINTAINER and its _NAME and _EMAIL parts come from the top CMakeLists.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
foreach(file makhzan.metainfo.xml changelog copyright)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/${file}.in ${CMAKE_BINARY_DIR}/packaging/${file}
        @ONLY)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/makhzan.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME ${MAKHZAN_APP_ID}.metainfo.xml)

# Manual pages and the changelog go in compressed, without a time stamp, as Debian has them.
set(compressed)
foreach(file ${CMAKE_SOURCE_DIR}/packaging/makhzan.1 ${CMAKE_SOURCE_DIR}/packaging/makhzan-tool.1
        ${CMAKE_BINARY_DIR}/packaging/changelog)
    get_filename_component(name ${file} NAME)
    set(out ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND gzip -9nc ${file} > ${out}
        DEPENDS ${file}
        COMMENT "Compressing ${name}" VERBATIM)
    list(APPEND compressed ${out})
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/packaging/makhzan.1.gz
    ${CMAKE_BINARY_DIR}/packaging/makhzan-tool.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/makhzan)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME makhzan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MAKHZAN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stock keeping for a small shop, in one workbook")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Pick an item by its code, record what comes in and what goes out, add items,\n"
    "and keep everything in one password-protected spreadsheet workbook that any\n"
    "spreadsheet program opens with the password. The interface is Arabic and right\n"
    "to left. Every save keeps the workbook as it was among dated backups.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt, libgsf, libzip, libxml2, OpenSSL...), as dpkg-shlibdeps
# finds them; the platform plugin Qt loads at run time is no link of theirs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core")
include(CPack)
