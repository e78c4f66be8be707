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
    # Its copies of the libraries, by the names it was linked with.
    install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/handheld/$<TARGET_SONAME_FILE_NAME:Rowmill>
                  ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/handheld/$<TARGET_SONAME_FILE_NAME:Hashwell>
            DESTINATION ${program_dir}/handheld)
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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hourloom)
set(CPACK_PACKAGE_VENDOR Quillbrook)
set(CPACK_PACKAGE_CONTACT "Hourloom developers <hourloom@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Time and expense tracker with a handheld companion")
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
include(CPack)
