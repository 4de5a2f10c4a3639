# Install rules, the CMake package and the pkg-config file.
#
# Layout under the prefix (GNUInstallDirs):
#   lib/libvyrmavsscript.so.1, libvyreffectdata.so.1, libvyrfc.so.1
#   include/vyrmavsscript/, include/vyreffectdata/, include/vyrfc/
#   bin/vyrmavs, bin/makeidx
#   Resources/AVSScripts/Pattern/*.pat   the bundle layout, see below
#   lib/cmake/VyrmAVSScript/, lib/pkgconfig/vyrmavsscript.pc
# A Qt 6 build adds "-qt6" to the libraries, header folders, pkg-config file
# and vyrmavs, and names its package VyrmAVSScriptQt6 (VYRM_NAME_SUFFIX,
# VYRM_PACKAGE); makeidx (no Qt) and the pattern files are the same for both.
include(CMakePackageConfigHelpers)

# The library reads its patterns from <application dir>/../Resources/AVSScripts/Pattern/,
# so the programs in bin/ only work with the patterns in this bundle place.
set(VYRM_INSTALL_PATTERNDIR "Resources/AVSScripts/Pattern" CACHE STRING
    "Pattern files, relative to the prefix (bin/../Resources/AVSScripts/Pattern for vyrmavs)")
set(VYRM_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/${VYRM_PACKAGE}" CACHE STRING
    "CMake package configuration, relative to the prefix")
set(VYRM_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig" CACHE STRING
    "pkg-config file, relative to the prefix")

get_filename_component(_vyrm_cli_patterns
    "${CMAKE_INSTALL_FULL_BINDIR}/../Resources/AVSScripts/Pattern" ABSOLUTE)
get_filename_component(_vyrm_patterns "${VYRM_INSTALL_PATTERNDIR}" ABSOLUTE
    BASE_DIR "${CMAKE_INSTALL_PREFIX}")
if(NOT _vyrm_patterns STREQUAL _vyrm_cli_patterns)
    message(WARNING "Pattern files go to ${_vyrm_patterns}, but the installed vyrmavs "
                    "reads them from ${_vyrm_cli_patterns}")
endif()

set(VYRM_INSTALL_LIBRARIES vyrmavsscript vyreffectdata vyrfc)
set(VYRM_INSTALL_PROGRAMS ${VYRMAVS_INSTALLED})
if(TARGET makeidx)
    list(APPEND VYRM_INSTALL_PROGRAMS makeidx)
endif()
foreach(_vyrm_lib IN LISTS VYRM_INSTALL_LIBRARIES)
    set_target_properties(${_vyrm_lib} PROPERTIES OUTPUT_NAME ${_vyrm_lib}${VYRM_NAME_SUFFIX})
endforeach()

# Installed programs and libraries find the libraries relative to themselves,
# unless the library directory is one the loader searches anyway.
set(_vyrm_system_libdirs ${CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES}
    ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
if(NOT "${CMAKE_INSTALL_FULL_LIBDIR}" IN_LIST _vyrm_system_libdirs)
    file(RELATIVE_PATH _vyrm_bin_to_lib "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
    set_target_properties(${VYRM_INSTALL_PROGRAMS} PROPERTIES
        INSTALL_RPATH "$ORIGIN/${_vyrm_bin_to_lib}")
    set_target_properties(${VYRM_INSTALL_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
else()
    set_target_properties(${VYRM_INSTALL_PROGRAMS} ${VYRM_INSTALL_LIBRARIES} PROPERTIES
        INSTALL_RPATH "")
endif()

# The same names inside a build that adds this project as a subdirectory.
foreach(_vyrm_lib IN LISTS VYRM_INSTALL_LIBRARIES)
    add_library(${VYRM_PACKAGE}::${_vyrm_lib} ALIAS ${_vyrm_lib})
endforeach()

install(TARGETS ${VYRM_INSTALL_LIBRARIES} EXPORT ${VYRM_PACKAGE}Targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
            NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(TARGETS ${VYRM_INSTALL_PROGRAMS}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)

# Exactly the public headers that each library's CMakeLists.txt lists (the
# interface a host may include); internal headers beside them stay behind.
# Each library gets its own folder, matching the targets' install include
# directories.
install(FILES ${VYRM_PUBLIC_HEADERS}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vyrmavsscript${VYRM_NAME_SUFFIX} COMPONENT Development)
install(FILES ${VYR_EFFECTDATA_PUBLIC_HEADERS}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vyreffectdata${VYRM_NAME_SUFFIX} COMPONENT Development)
install(FILES ${VYRFC_PUBLIC_HEADERS}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vyrfc${VYRM_NAME_SUFFIX} COMPONENT Development)

# The same pattern files that the build copies into its bundle.
install(FILES ${VYRM_PATTERNS} DESTINATION ${VYRM_INSTALL_PATTERNDIR} COMPONENT Runtime)

install(EXPORT ${VYRM_PACKAGE}Targets NAMESPACE ${VYRM_PACKAGE}::
    DESTINATION ${VYRM_INSTALL_CMAKEDIR} COMPONENT Development)
set(VYRM_INSTALL_MAKEIDX "")
if(TARGET makeidx)
    set(VYRM_INSTALL_MAKEIDX "${CMAKE_INSTALL_BINDIR}/makeidx")
endif()
# The other Qt major version's package, named in the error a host on that
# version gets from this one.
if(QT_MAJOR_VERSION STREQUAL "5")
    set(VYRM_OTHER_QT 6)
    set(VYRM_OTHER_PACKAGE VyrmAVSScriptQt6)
else()
    set(VYRM_OTHER_QT 5)
    set(VYRM_OTHER_PACKAGE VyrmAVSScript)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VyrmAVSScriptConfig.cmake.in
    ${PROJECT_BINARY_DIR}/${VYRM_PACKAGE}Config.cmake
    INSTALL_DESTINATION ${VYRM_INSTALL_CMAKEDIR}
    PATH_VARS VYRM_INSTALL_PATTERNDIR CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/${VYRM_PACKAGE}ConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/${VYRM_PACKAGE}Config.cmake
    ${PROJECT_BINARY_DIR}/${VYRM_PACKAGE}ConfigVersion.cmake
    DESTINATION ${VYRM_INSTALL_CMAKEDIR} COMPONENT Development)

# pkg-config: the prefix is found from the file's own place, so a tree
# installed with "cmake --install --prefix" elsewhere still resolves.
if(IS_ABSOLUTE "${VYRM_INSTALL_PKGCONFIGDIR}")
    set(VYRM_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
    file(RELATIVE_PATH _vyrm_pc_to_prefix
        "${CMAKE_INSTALL_PREFIX}/${VYRM_INSTALL_PKGCONFIGDIR}" "${CMAKE_INSTALL_PREFIX}")
    string(REGEX REPLACE "/$" "" _vyrm_pc_to_prefix "${_vyrm_pc_to_prefix}")
    set(VYRM_PC_PREFIX "\${pcfiledir}/${_vyrm_pc_to_prefix}")
endif()
foreach(_vyrm_dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${_vyrm_dir}}")
        set(VYRM_PC_${_vyrm_dir} "${CMAKE_INSTALL_${_vyrm_dir}}")
    else()
        set(VYRM_PC_${_vyrm_dir} "\${prefix}/${CMAKE_INSTALL_${_vyrm_dir}}")
    endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/vyrmavsscript.pc.in
    ${PROJECT_BINARY_DIR}/vyrmavsscript${VYRM_NAME_SUFFIX}.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vyrmavsscript${VYRM_NAME_SUFFIX}.pc
    DESTINATION ${VYRM_INSTALL_PKGCONFIGDIR} COMPONENT Development)
