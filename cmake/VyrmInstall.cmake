# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Install rules, the CMake package and the pkg-config file.
#
# Layout under the prefix (GNUInstallDirs):
#   lib/libvyrmavsscript.so.1, libvyreffectdata.so.1, libvyrfc.so.1
#   include/vyrmavsscript/, include/vyreffectdata/, include/vyrfc/
#   bin/vyrmavs
#   bundle layout:            bin/makeidx, Resources/AVSScripts/Pattern/*.pat
#   fhs layout (prefix /usr): libexec/vyrmavsscript1/makeidx,
#                             share/vyrmavsscript1/Pattern/*.pat
#   (cmake/VyrmInstallDirs.cmake; 1 is the soname's number)
#   lib/cmake/VyrmAVSScript/, lib/pkgconfig/vyrmavsscript.pc
# A Qt 6 build adds "-qt6" to the libraries, header folders, pkg-config file
# and vyrmavs, and names its package VyrmAVSScriptQt6 (VYRM_NAME_SUFFIX,
# VYRM_PACKAGE); makeidx (no Qt) and the pattern files are the same for both.
include(CMakePackageConfigHelpers)

set(VYRM_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/${VYRM_PACKAGE}" CACHE STRING
    "CMake package configuration, relative to the prefix")
set(VYRM_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig" CACHE STRING
    "pkg-config file, relative to the prefix")

# The libraries built here; with VYRM_HOST_LIBRARIES the library alone, and
# vyreffectdata and vyrfc, which then name the host's, are exported without
# files.
set(VYRM_INSTALL_LIBRARIES vyrmavsscript)
if(NOT VYRM_HOST_LIBRARIES)
    list(APPEND VYRM_INSTALL_LIBRARIES vyreffectdata vyrfc)
endif()
set(VYRM_INSTALL_PROGRAMS ${VYRMAVS_INSTALLED})
if(TARGET makeidx)
    list(APPEND VYRM_INSTALL_PROGRAMS makeidx)
endif()
foreach(_vyrm_lib IN LISTS VYRM_INSTALL_LIBRARIES)
    set_target_properties(${_vyrm_lib} PROPERTIES OUTPUT_NAME ${_vyrm_lib}${VYRM_NAME_SUFFIX})
endforeach()

# In the fhs layout the installed vyrmavs looks for the patterns and the
# tool relative to its own folder (so a moved tree still works), and uses
# them when they are there; in the build tree they are not, and the bundle
# rule holds.
if(VYRM_INSTALL_LAYOUT STREQUAL "fhs" AND TARGET vyrmavs_objects)
    file(RELATIVE_PATH _vyrm_bin_to_patterns "${CMAKE_INSTALL_FULL_BINDIR}" "${_vyrm_full_patterndir}")
    target_compile_definitions(vyrmavs_objects PRIVATE VYRM_FHS_PATTERN_DIR="${_vyrm_bin_to_patterns}")
    if(TARGET makeidx)
        file(RELATIVE_PATH _vyrm_bin_to_tool "${CMAKE_INSTALL_FULL_BINDIR}"
            "${_vyrm_full_tooldir}/makeidx")
        target_compile_definitions(vyrmavs_objects PRIVATE VYRM_FHS_MAKEIDX="${_vyrm_bin_to_tool}")
    endif()
endif()

# Installed programs and libraries find the libraries relative to themselves,
# unless the library directory is one the loader searches anyway.
set(_vyrm_system_libdirs ${CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES}
    ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
if(NOT "${CMAKE_INSTALL_FULL_LIBDIR}" IN_LIST _vyrm_system_libdirs)
    file(RELATIVE_PATH _vyrm_bin_to_lib "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
    set_target_properties(${VYRM_INSTALL_PROGRAMS} PROPERTIES
        INSTALL_RPATH "$ORIGIN/${_vyrm_bin_to_lib}")
    if(TARGET makeidx)
        file(RELATIVE_PATH _vyrm_tool_to_lib "${_vyrm_full_tooldir}" "${CMAKE_INSTALL_FULL_LIBDIR}")
        set_target_properties(makeidx PROPERTIES INSTALL_RPATH "$ORIGIN/${_vyrm_tool_to_lib}")
    endif()
    set_target_properties(${VYRM_INSTALL_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
else()
    set_target_properties(${VYRM_INSTALL_PROGRAMS} ${VYRM_INSTALL_LIBRARIES} PROPERTIES
        INSTALL_RPATH "")
endif()

# The same names inside a build that adds this project as a subdirectory.
foreach(_vyrm_lib vyrmavsscript vyreffectdata vyrfc)
    add_library(${VYRM_PACKAGE}::${_vyrm_lib} ALIAS ${_vyrm_lib})
endforeach()

install(TARGETS vyrmavsscript vyreffectdata vyrfc EXPORT ${VYRM_PACKAGE}Targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
            NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
if(VYRMAVS_INSTALLED)
    install(TARGETS ${VYRMAVS_INSTALLED} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT Runtime)
endif()
if(TARGET makeidx)
    install(TARGETS makeidx RUNTIME DESTINATION ${VYRM_INSTALL_TOOLDIR} COMPONENT Runtime)
endif()

# Exactly the public headers that each library's CMakeLists.txt lists (the
# interface a host may include); internal headers beside them stay behind.
# Each library gets its own folder, matching the targets' install include
# directories.
install(FILES ${VYRM_PUBLIC_HEADERS}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vyrmavsscript${VYRM_NAME_SUFFIX} COMPONENT Development)
if(NOT VYRM_HOST_LIBRARIES)
    install(FILES ${VYR_EFFECTDATA_PUBLIC_HEADERS}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vyreffectdata${VYRM_NAME_SUFFIX}
        COMPONENT Development)
    install(FILES ${VYRFC_PUBLIC_HEADERS}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vyrfc${VYRM_NAME_SUFFIX} COMPONENT Development)
endif()

# The same pattern files that the build copies into its bundle.
install(FILES ${VYRM_PATTERNS} DESTINATION ${VYRM_INSTALL_PATTERNDIR} COMPONENT Runtime)

install(EXPORT ${VYRM_PACKAGE}Targets NAMESPACE ${VYRM_PACKAGE}::
    DESTINATION ${VYRM_INSTALL_CMAKEDIR} COMPONENT Development)
set(VYRM_INSTALL_MAKEIDX "")
if(TARGET makeidx)
    set(VYRM_INSTALL_MAKEIDX "${VYRM_INSTALL_TOOLDIR}/makeidx")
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
    PATH_VARS VYRM_INSTALL_PATTERNDIR VYRM_INSTALL_TOOLDIR)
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
# Folders for the .pc file: absolute ones as they are, the others from ${prefix}.
function(vyrm_pc_dir name value)
    if(IS_ABSOLUTE "${value}")
        set(VYRM_PC_${name} "${value}" PARENT_SCOPE)
    else()
        set(VYRM_PC_${name} "\${prefix}/${value}" PARENT_SCOPE)
    endif()
endfunction()
vyrm_pc_dir(LIBDIR "${CMAKE_INSTALL_LIBDIR}")
vyrm_pc_dir(INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
# Where a host copies the patterns and the tool from, or points the library.
vyrm_pc_dir(PATTERNDIR "${VYRM_INSTALL_PATTERNDIR}")
vyrm_pc_dir(TOOLDIR "${VYRM_INSTALL_TOOLDIR}")
set(VYRM_PC_MAKEIDX "")
if(TARGET makeidx)
    set(VYRM_PC_MAKEIDX "${VYRM_PC_TOOLDIR}/makeidx")
endif()
# The libraries under the library: the stand-ins installed here, or the
# host's found ones (a host's imported targets have no pkg-config form).
if(NOT VYRM_HOST_LIBRARIES)
    set(VYRM_PC_HOST_LIBS "-lvyreffectdata${VYRM_NAME_SUFFIX} -lvyrfc${VYRM_NAME_SUFFIX}")
    set(VYRM_PC_HOST_CFLAGS "-I\${includedir}/vyreffectdata${VYRM_NAME_SUFFIX} -I\${includedir}/vyrfc${VYRM_NAME_SUFFIX}")
else()
    set(VYRM_PC_HOST_LIBS "")
    set(VYRM_PC_HOST_CFLAGS "")
    foreach(_vyrm_key EFFECTDATA FC)
        if(NOT VYRM_HOST_${_vyrm_key}_TARGET)
            string(APPEND VYRM_PC_HOST_LIBS " ${VYRM_HOST_${_vyrm_key}_LIBRARY}")
            foreach(_vyrm_dir IN LISTS VYRM_HOST_${_vyrm_key}_INCLUDE_DIR)
                string(APPEND VYRM_PC_HOST_CFLAGS " -I${_vyrm_dir}")
            endforeach()
        endif()
    endforeach()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/vyrmavsscript.pc.in
    ${PROJECT_BINARY_DIR}/vyrmavsscript${VYRM_NAME_SUFFIX}.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vyrmavsscript${VYRM_NAME_SUFFIX}.pc
    DESTINATION ${VYRM_INSTALL_PKGCONFIGDIR} COMPONENT Development)
