# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake -P driver of install_host_libraries: the outer build's stand-ins
# play the host's own effect-data and foundation libraries, installed in a
# folder of their own; this source tree is configured with
# VYRM_HOST_LIBRARIES against them, built, installed into a prefix, and a
# host built against that prefix runs with the host's libraries. Only
# libvyrmavsscript (with makeidx and the patterns) may be installed.
cmake_minimum_required(VERSION 3.16)

set(DRIVER_NAME install_host_libraries)
include(${SOURCE_DIR}/tests/install/driver.cmake)
# A failure leaves no temporary folder behind either.
function(fail)
    if(host)
        file(REMOVE_RECURSE ${host})
    endif()
    string(JOIN "" message ${ARGN})
    message(FATAL_ERROR "${DRIVER_NAME}: ${message}")
endfunction()

set(build ${WORK_DIR}/build)
set(prefix ${WORK_DIR}/prefix)
# The host folder is new each run: nothing found before is kept.
file(REMOVE_RECURSE ${prefix} ${WORK_DIR}/consumer ${build}/CMakeCache.txt)
file(MAKE_DIRECTORY ${WORK_DIR}/tmp)
unset(ENV{LD_LIBRARY_PATH})
# The host's libraries lie outside this source tree (which may hold the
# build tree), as they would: a temporary folder of this run's own.
run("mktemp" mktemp -d)
string(STRIP "${RUN_OUTPUT}" host)
file(MAKE_DIRECTORY ${host}/include ${host}/lib)
set(ENV{TMPDIR} ${WORK_DIR}/tmp)

# The host's libraries: the stand-ins' files and public headers.
string(REPLACE "," ";" HOST_HEADERS "${HOST_HEADERS}")
file(COPY ${HOST_HEADERS} DESTINATION ${host}/include)
string(REPLACE "," ";" HOST_LIBRARIES "${HOST_LIBRARIES}")
set(found "")
foreach(library IN LISTS HOST_LIBRARIES)
    get_filename_component(name ${library} NAME)
    file(GLOB files ${library}*)
    file(COPY ${files} DESTINATION ${host}/lib)
    list(APPEND found ${host}/lib/${name})
endforeach()
list(GET found 0 effectdata)
list(GET found 1 fc)

if(SUFFIX STREQUAL "")
    # Found as a system's libraries are: by name under a prefix.
    set(found_as -DCMAKE_PREFIX_PATH=${host})
else()
    set(found_as -DVYRM_HOST_EFFECTDATA_LIBRARY=${effectdata}
        -DVYRM_HOST_EFFECTDATA_INCLUDE_DIR=${host}/include -DVYRM_HOST_FC_LIBRARY=${fc}
        -DVYRM_HOST_FC_INCLUDE_DIR=${host}/include)
endif()
build_and_install(${build} ${prefix} -DVYRM_HOST_LIBRARIES=ON ${found_as})

# The library alone: no stand-in, none of their headers, no vyrmavs.
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
foreach(file IN LISTS installed)
    if(file MATCHES "vyreffectdata|vyrfc|bin/vyrmavs")
        fail("${file} is installed; only the library may be")
    endif()
endforeach()
foreach(file ${LIBDIR}/libvyrmavsscript${SUFFIX}.so.${SOVERSION} ${BINDIR}/makeidx
             Resources/AVSScripts/Pattern/StandardHeader.pat)
    if(NOT EXISTS ${prefix}/${file})
        fail("missing ${file}")
    endif()
endforeach()

# A host of the installed library runs on the host's libraries.
consumer_source(consumer_source ${SOURCE_DIR}/tests/install/consumer ${PACKAGE})
set(configure ${CMAKE_COMMAND} -S ${consumer_source} -B ${WORK_DIR}/consumer -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
if(MAKE_PROGRAM)
    list(APPEND configure -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
run("consumer configure" ${configure})
run("consumer build" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
if(READELF)
    run("readelf" ${READELF} -d ${prefix}/${LIBDIR}/libvyrmavsscript${SUFFIX}.so.${SOVERSION})
    if(NOT RUN_OUTPUT MATCHES "NEEDED.*libvyreffectdata" OR NOT RUN_OUTPUT MATCHES "NEEDED.*libvyrfc")
        fail("the library does not load the host's libraries:\n${RUN_OUTPUT}")
    endif()
endif()
set(ENV{LD_LIBRARY_PATH} ${host}/lib)
# In the bundle layout too, a host without a bundle uses the installed places.
run("consumer" ${WORK_DIR}/consumer/consumer --installed-places)
message(STATUS "${RUN_OUTPUT}")
string(FIND "${RUN_OUTPUT}" "${prefix}/Resources/AVSScripts/Pattern/StandardHeader.pat" at)
if(at EQUAL -1)
    fail("the host does not import the installed patterns:\n${RUN_OUTPUT}")
endif()

# pkg-config hands the host's libraries on.
if(PKG_CONFIG)
    set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
    run("pkg-config" ${PKG_CONFIG} --libs --cflags vyrmavsscript${SUFFIX})
    foreach(part ${effectdata} ${fc} -I${host}/include)
        string(FIND "${RUN_OUTPUT}" "${part}" at)
        if(at EQUAL -1)
            fail("pkg-config's flags name no ${part}:\n${RUN_OUTPUT}")
        endif()
    endforeach()
endif()
file(REMOVE_RECURSE ${host})
