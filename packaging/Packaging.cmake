# Installing Tessora the way desktop software is installed on Debian, and its
# .deb package: `cmake --install build`, `cd build && cpack -G DEB`.
include(GNUInstallDirs)

set(TESSORA_APP_ID org.harnwick.tessora)
set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

# The manual pages are made from each program's own --help and --version,
# compressed as Debian installs manual pages. The window's program answers
# them before it opens a window, on the offscreen platform so that no display
# is needed. Further arguments go to help2man: tessora-cli's page is made from
# --help-all, which adds the options of every command under its own heading.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
function(tessora_man_page program summary)
    set(page ${CMAKE_BINARY_DIR}/${program}.1)
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
                ${HELP2MAN} --no-info --section 1 --source Harnwick
                --name ${summary} ${ARGN} --output ${page} $<TARGET_FILE:${program}>
        COMMAND ${GZIP} -9nf ${page}
        DEPENDS ${program}
        COMMENT "Generating the manual page of ${program}"
        VERBATIM)
    set(MAN_PAGES ${MAN_PAGES} ${page}.gz PARENT_SCOPE)
endfunction()
tessora_man_page(tessora "design, store and search limb regeneration experiments")
tessora_man_page(tessora-cli "check, search, list and export Tessora library files"
                 --help-option=--help-all)
add_custom_target(man-pages ALL DEPENDS ${MAN_PAGES})

# Debian's documentation of the package: its changelog and the copyright and
# licence of what it ships.
set(CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
    OUTPUT ${CHANGELOG}
    COMMAND ${GZIP} -9nc ${PACKAGING_DIR}/changelog > ${CHANGELOG}
    DEPENDS ${PACKAGING_DIR}/changelog)
add_custom_target(package-docs ALL DEPENDS ${CHANGELOG})
# The menu icons come from the Silk set, whose licence asks for attribution:
# its stanzas (all but those of Debian's own packaging of the set) follow
# Tessora's own.
set(SILK_LICENCE ${CMAKE_SOURCE_DIR}/resources/Images/famfamfam_silk_icons/LICENSE)
file(READ ${SILK_LICENCE} silk)
string(FIND "${silk}" "\nFiles: *\n" first)
string(FIND "${silk}" "\n\nFiles: debian/" debian)
math(EXPR first "${first} + 10")
math(EXPR length "${debian} + 1 - ${first}")
string(SUBSTRING "${silk}" ${first} ${length} silk)
file(READ ${PACKAGING_DIR}/copyright.head copyright)
file(WRITE ${CMAKE_BINARY_DIR}/copyright
     "${copyright}Files: resources/Images/famfamfam_silk_icons/*\n${silk}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${SILK_LICENCE} ${PACKAGING_DIR}/copyright.head)

configure_file(${PACKAGING_DIR}/${TESSORA_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${TESSORA_APP_ID}.metainfo.xml @ONLY)

install(TARGETS tessora tessora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PACKAGING_DIR}/${TESSORA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${TESSORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PACKAGING_DIR}/${TESSORA_APP_ID}.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CHANGELOG} ${CMAKE_BINARY_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessora)

# The package. dpkg-shlibdeps finds the libraries the programs link; the
# plugins Qt loads at run time (the SQLite driver, the platform plugins)
# are named here.
set(CPACK_PACKAGE_NAME tessora)
set(CPACK_PACKAGE_VENDOR Harnwick)
set(CPACK_PACKAGE_CONTACT "Harnwick <tessora@harnwick.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design, store and search limb regeneration experiments")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessora keeps a lab's limb regeneration experiments in one library file
(.ldb): the limb morphologies observed, the surgical manipulations performed,
and the experiments that tie a manipulation, a species, a publication and
treatments to the morphologies that regenerated. It comes with tessora-cli,
which checks, lists, searches and exports library files from scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tessora.harnwick.org)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, shared-mime-info, desktop-file-utils")
include(CPack)

# The desktop files are checked by the tools the desktop reads them with.
if(BUILD_TESTING)
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
    find_program(APPSTREAMCLI appstreamcli REQUIRED)
    # Not a word from the validator: its hints (a second main category, say)
    # are what menus trip over too.
    add_test(NAME DesktopEntryValid
             COMMAND ${DESKTOP_FILE_VALIDATE} ${PACKAGING_DIR}/${TESSORA_APP_ID}.desktop)
    set_tests_properties(DesktopEntryValid PROPERTIES FAIL_REGULAR_EXPRESSION ".")
    add_test(NAME MetainfoValid
             COMMAND ${APPSTREAMCLI} validate --no-net --explain
                     ${CMAKE_BINARY_DIR}/${TESSORA_APP_ID}.metainfo.xml)
    add_test(NAME ManualPageTest
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packaging/manual_page.sh
                     ${CMAKE_BINARY_DIR}/tessora-cli.1.gz $<TARGET_FILE:tessora-cli>)
    add_test(NAME InstallLayout
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packaging/install_layout.sh ${CMAKE_BINARY_DIR})
endif()
