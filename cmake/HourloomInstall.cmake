# Installing Hourloom under a prefix, and its Debian package. The programs find what they load
# (resource libraries, plugins, layouts, manual, the handheld program and its package) in their
# own folder, so everything lies in one program folder, lib/hourloom, as it does in build/bin;
# bin/ holds links to the programs a user starts, and share/ the desktop entry and icons.
#
#   lib/hourloom/                  Hourloom, its libraries, hl-wcesmgr, hl-ceappmgr,
#                                  deviceinstall, hl-device, ZBHLMKQSetupDLL.so, ZBAfxRes_Eng.so,
#                                  cedeviceinstall.ini, layouts/, manual/, plugins/Slatecal.so
#   lib/hourloom/handheld/         HourloomCE with its own resource library and libraries, and
#                                  package/ (the files the package puts on the device)
#   bin/                           hourloom, hl-wcesmgr, hl-ceappmgr, hl-device, deviceinstall
#   share/applications/            hourloom.desktop
#   share/icons/hicolor/*/apps/    hourloom.png
#   share/man/man1/                a manual page for each program in bin/
#   share/doc/hourloom/            copyright, changelog.gz

set(program_dir lib/hourloom)

install(TARGETS Hourloom hl-wcesmgr hl-ceappmgr deviceinstall hl-device
        RUNTIME DESTINATION ${program_dir})
install(TARGETS Rowmill Hashwell hourloom_com LIBRARY DESTINATION ${program_dir} NAMELINK_SKIP)
install(TARGETS ZBAfxRes_Eng ZBHLMKQSetupDLL LIBRARY DESTINATION ${program_dir})
install(TARGETS Slatecal LIBRARY DESTINATION ${program_dir}/plugins)
install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/manual ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/layouts
        DESTINATION ${program_dir})
install(FILES ${PROJECT_SOURCE_DIR}/install/package/cedeviceinstall.ini DESTINATION ${program_dir})

if(HOURLOOM_BUILD_HANDHELD)
    install(TARGETS HourloomCE RUNTIME DESTINATION ${program_dir}/handheld)
    install(TARGETS ZBAfxRes_Eng_handheld LIBRARY DESTINATION ${program_dir}/handheld)
    # Its copies of the libraries it links, which it finds beside itself only. Installed as
    # targets, so that their search paths are set for the installed tree and the package strips
    # them as it strips the others.
    install(TARGETS Rowmill Hashwell hourloom_com LIBRARY DESTINATION ${program_dir}/handheld
            NAMELINK_SKIP)
endif()
install(FILES ${HOURLOOM_PACKAGE_FILES} DESTINATION ${program_dir}/handheld/package)

# The programs a user starts, as relative links into the program folder.
set(link_folder ${CMAKE_BINARY_DIR}/desktop/bin)
file(MAKE_DIRECTORY ${link_folder})
foreach(link IN ITEMS hourloom:Hourloom hl-wcesmgr hl-ceappmgr hl-device deviceinstall)
    string(REPLACE ":" ";" names "${link}")
    list(GET names 0 name)
    list(GET names -1 target)
    file(CREATE_LINK ../${program_dir}/${target} ${link_folder}/${name} SYMBOLIC)
    install(FILES ${link_folder}/${name} DESTINATION bin)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/install/desktop/hourloom.desktop
        DESTINATION share/applications)
install(DIRECTORY ${HOURLOOM_ICON_FOLDER}/ DESTINATION share/icons/hicolor)

# The manual pages and the package's changelog, compressed as the system keeps them (no name or
# time in the gzip header, so the same sources give the same files).
set(desktop_sources ${PROJECT_SOURCE_DIR}/install/desktop)
set(desktop_build ${CMAKE_BINARY_DIR}/desktop)
configure_file(${desktop_sources}/changelog.in ${desktop_build}/doc/changelog @ONLY)
set(compressed_files)
function(hourloom_gzip source output)
    add_custom_command(OUTPUT ${output}
                       COMMAND gzip -9 -n -c ${source} > ${output}
                       DEPENDS ${source}
                       VERBATIM)
    set(compressed_files ${compressed_files} ${output} PARENT_SCOPE)
endfunction()
hourloom_gzip(${desktop_build}/doc/changelog ${desktop_build}/doc/changelog.gz)
set(manual_pages)
foreach(program IN ITEMS hourloom hl-wcesmgr hl-ceappmgr hl-device deviceinstall)
    hourloom_gzip(${desktop_sources}/man/${program}.1 ${desktop_build}/man/${program}.1.gz)
    list(APPEND manual_pages ${desktop_build}/man/${program}.1.gz)
endforeach()
file(MAKE_DIRECTORY ${desktop_build}/man)
add_custom_target(hourloom_desktop_documents ALL DEPENDS ${compressed_files})
install(FILES ${manual_pages} DESTINATION share/man/man1)
install(FILES ${desktop_sources}/copyright ${desktop_build}/doc/changelog.gz
        DESTINATION share/doc/hourloom)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hourloom)
set(CPACK_PACKAGE_VENDOR Quillbrook)
set(CPACK_PACKAGE_CONTACT "Hourloom developers <dev@hourloom.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Time and expense tracker with a handheld companion")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Hourloom keeps time records with stopwatches and expense records with mileage
for consultants and small firms, in an SQLite file or on a PostgreSQL server.
It filters and searches them, makes HTML reports, charts and printed lists,
imports and exports CSV files, exports to QuickBooks, Quicken and Timeslips,
and backs up and restores its tables.
.
The package also holds the handheld companion HourloomCE with its device
package, the sync manager hl-wcesmgr that keeps the desktop's and the device's
records in step, the installers hl-ceappmgr and deviceinstall, and hl-device,
which makes the simulated devices HourloomCE runs on.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package carries the programs without their debugging information.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The package's dependencies are read from the programs; the private libraries lie in the
# program folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
                                                ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/handheld)
# Loaded at run time, so not found by reading the programs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins")
# No ldconfig in the maintainer scripts: the libraries are private to the program folder.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/HourloomPackageFinish.cmake)
include(CPack)
