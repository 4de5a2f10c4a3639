# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake -P driver of the install_side_by_side test: installs the Qt 5 build
# (QT5_BUILD_DIR) and the Qt 6 build (BUILD_DIR) into one prefix, runs each
# build's install_consumer steps against it (the Qt 5 ones again after the
# Qt 6 install), checks that the two share no installed file but makeidx, its
# man page and the pattern files, and that a host on one Qt version finding
# the other's package gets a CMake error naming the right package.
cmake_minimum_required(VERSION 3.16)

set(DRIVER_NAME install_side_by_side)
include(${CMAKE_CURRENT_LIST_DIR}/driver.cmake)


set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

# consumer(NAME BUILD SUFFIX PACKAGE): install_consumer's steps for one build.
function(consumer name build suffix package)
    execute_process(COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${build} -DPREFIX=${prefix}
        -DWORK_DIR=${WORK_DIR}/${name} ${COMMON} -DSUFFIX=${suffix} -DPACKAGE=${package}
        -P ${CMAKE_CURRENT_LIST_DIR}/installconsumer.cmake
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        fail("${name}:\n${out}")
    endif()
    file(STRINGS ${build}/install_manifest.txt manifest)
    set(${name}_MANIFEST ${manifest} PARENT_SCOPE)
endfunction()
set(COMMON "-DPUBLIC_HEADERS=${PUBLIC_HEADERS}" "-DINTERNAL_HEADERS=${INTERNAL_HEADERS}"
    -DCONSUMER_DIR=${CONSUMER_DIR} -DGENERATOR=${GENERATOR} -DMAKE_PROGRAM=${MAKE_PROGRAM}
    -DBUILD_TYPE=${BUILD_TYPE} -DCXX=${CXX} -DLINK_FLAGS=${LINK_FLAGS} -DPKG_CONFIG=${PKG_CONFIG}
    -DREADELF=${READELF} -DLIBDIR=${LIBDIR} -DBINDIR=${BINDIR} -DPATTERNDIR=${PATTERNDIR}
    -DTOOLDIR=${TOOLDIR}
    -DVERSION=${VERSION} -DSOVERSION=${SOVERSION})

consumer(qt5 ${QT5_BUILD_DIR} "" VyrmAVSScript)
consumer(qt6 ${BUILD_DIR} -qt6 VyrmAVSScriptQt6)
consumer(qt5 ${QT5_BUILD_DIR} "" VyrmAVSScript)

foreach(file IN LISTS qt5_MANIFEST)
    if(file IN_LIST qt6_MANIFEST AND NOT file MATCHES "/${TOOLDIR}/makeidx$"
       AND NOT file MATCHES "/man1/makeidx\\.1$" AND NOT file MATCHES "/${PATTERNDIR}/[^/]*$")
        fail("both builds install ${file}")
    endif()
endforeach()
# makeidx's page is installed by both builds: the same bytes, whichever
# install came last.
foreach(page IN LISTS qt5_MANIFEST)
    if(page MATCHES "/man1/makeidx\\.1$")
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${QT5_BUILD_DIR}/man/makeidx.1
            ${BUILD_DIR}/man/makeidx.1 RESULT_VARIABLE differ)
        if(differ)
            fail("the Qt 5 and Qt 6 builds' makeidx.1 differ")
        endif()
    endif()
endforeach()
list(LENGTH qt5_MANIFEST qt5_files)
list(LENGTH qt6_MANIFEST qt6_files)
message(STATUS "${qt5_files} files of the Qt 5 build and ${qt6_files} of the Qt 6 build in ${prefix}")

# Hosts that find the package of the other Qt major version.
foreach(host_qt 5 6)
    if(host_qt EQUAL 5)
        set(package VyrmAVSScriptQt6)
        set(wanted "use find_package\\(VyrmAVSScript\\), the build for Qt 5")
    else()
        set(package VyrmAVSScript)
        set(wanted "use find_package\\(VyrmAVSScriptQt6\\), the build for Qt 6")
    endif()
    set(source ${WORK_DIR}/wrong-qt${host_qt})
    file(WRITE ${source}/CMakeLists.txt
        "cmake_minimum_required(VERSION 3.16)\nproject(WrongQt LANGUAGES CXX)\n"
        "find_package(Qt${host_qt} REQUIRED COMPONENTS Core)\n"
        "find_package(${package} 1.0 REQUIRED)\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${source}/build -G ${GENERATOR}
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(rc EQUAL 0 OR NOT out MATCHES "${wanted}")
        fail("a Qt ${host_qt} host finding ${package} got no clear error (${rc}):\n${out}")
    endif()
endforeach()
