# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake -P driver of the install_consumer test; see CMakeLists.txt beside it.
cmake_minimum_required(VERSION 3.16)

set(DRIVER_NAME install_consumer)
include(${CMAKE_CURRENT_LIST_DIR}/driver.cmake)

# run(NAME COMMAND...): as the shared one, but RUN_OUTPUT holds stdout and
# stderr together, which the checks below read, and no time limit.
function(run name)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        fail("${name} failed (${rc}):\n${out}")
    endif()
    set(RUN_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

# SUFFIX and PACKAGE are the build's install names ("-qt6" and
# VyrmAVSScriptQt6 for Qt 6). PREFIX, when given, is a prefix that may hold
# the other Qt version's build already.
if(PREFIX)
    set(prefix ${PREFIX})
else()
    set(prefix ${WORK_DIR}/prefix)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/tmp)
# Logs and temporary files of everything below stay in the work directory,
# and nothing finds the libraries except through the installed tree.
set(ENV{TMPDIR} ${WORK_DIR}/tmp)
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{CMAKE_PREFIX_PATH})
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# Versioned shared libraries with their soname links.
foreach(lib vyrmavsscript${SUFFIX} vyreffectdata${SUFFIX} vyrfc${SUFFIX})
    foreach(name lib${lib}.so lib${lib}.so.${SOVERSION} lib${lib}.so.${VERSION})
        if(NOT EXISTS ${prefix}/${LIBDIR}/${name})
            fail("missing ${LIBDIR}/${name}")
        endif()
    endforeach()
    if(READELF)
        run("readelf" ${READELF} -d ${prefix}/${LIBDIR}/lib${lib}.so.${VERSION})
        if(NOT RUN_OUTPUT MATCHES "Library soname: \\[lib${lib}\\.so\\.${SOVERSION}\\]")
            fail("lib${lib} lacks the soname lib${lib}.so.${SOVERSION}")
        endif()
    endif()
endforeach()
# Exactly the public headers are installed; no internal one. The lists name
# the folders without SUFFIX; another build's folders in the prefix are not
# this build's to check.
string(REPLACE "," ";" PUBLIC_HEADERS "${PUBLIC_HEADERS}")
string(REPLACE "," ";" INTERNAL_HEADERS "${INTERNAL_HEADERS}")
list(TRANSFORM PUBLIC_HEADERS REPLACE "^([a-z]+)/" "\\1${SUFFIX}/")
foreach(header vyrmavsscript${SUFFIX}/vyrmavsscriptgenerator.h
        vyreffectdata${SUFFIX}/vyreffectmodel.h vyrfc${SUFFIX}/vyrpref.h ${PUBLIC_HEADERS})
    if(NOT EXISTS ${prefix}/include/${header})
        fail("missing include/${header}")
    endif()
endforeach()
file(GLOB_RECURSE installed_headers RELATIVE ${prefix}/include
    ${prefix}/include/vyrmavsscript${SUFFIX}/* ${prefix}/include/vyreffectdata${SUFFIX}/*
    ${prefix}/include/vyrfc${SUFFIX}/*)
foreach(header IN LISTS installed_headers)
    get_filename_component(name ${header} NAME)
    if(name IN_LIST INTERNAL_HEADERS)
        fail("the internal header ${name} is installed as include/${header}")
    endif()
    if(NOT header IN_LIST PUBLIC_HEADERS)
        fail("include/${header} is installed but is not in a public header list")
    endif()
endforeach()
foreach(pattern StandardHeader.pat Dissolve.pat head.pat LtoR.pat RtoL.pat LFade1to2.pat L2.pat
                LFade2to1.pat L1.pat RFade1to2.pat R2.pat RFade2to1.pat R1.pat)
    if(NOT EXISTS ${prefix}/${PATTERNDIR}/${pattern})
        fail("missing ${PATTERNDIR}/${pattern}")
    endif()
endforeach()

# vyrmavs in bin/, makeidx in the layout's tool folder (bin/ or libexec/).
foreach(program ${BINDIR}/vyrmavs${SUFFIX} ${TOOLDIR}/makeidx)
    get_filename_component(name ${program} NAME)
    if(EXISTS ${BUILD_DIR}/bin/${name} AND NOT EXISTS ${prefix}/${program})
        fail("missing ${program}")
    endif()
endforeach()

# The installed programs run from the prefix alone: through their run path,
# or, where the build writes none (a libdir the loader searches, as in a
# distribution's /usr build), as a staged tree is run.
set(vyrmavs ${prefix}/${BINDIR}/vyrmavs${SUFFIX})
if(READELF)
    run("readelf" ${READELF} -d ${vyrmavs})
    if(RUN_OUTPUT MATCHES "${BUILD_DIR}")
        fail("installed vyrmavs still names the build tree:\n${RUN_OUTPUT}")
    endif()
    if(NOT RUN_OUTPUT MATCHES "\\((RUNPATH|RPATH)\\)")
        set(ENV{LD_LIBRARY_PATH} ${prefix}/${LIBDIR})
    endif()
endif()
run("vyrmavs --help" ${vyrmavs} --help)
set(commands "${RUN_OUTPUT}")

# Once the CLI writes timeline scripts, the one it writes imports a pattern
# file that the installed bundle has.
if(commands MATCHES "\n  timeline ")
    file(WRITE ${WORK_DIR}/project.json
        "{ \"items\": [ { \"properties\": { \"url\": \"${WORK_DIR}/clip.mp4\", "
        "\"type\": \"video\", \"ss\": 0, \"t\": 10 } } ] }\n")
    run("vyrmavs timeline" ${vyrmavs} timeline ${WORK_DIR}/project.json
        -o ${WORK_DIR}/cli.avs --cache-dir ${WORK_DIR}/tmp)
    expect_import(${WORK_DIR}/cli.avs StandardHeader.pat "the CLI's script")
endif()

# A host built with find_package(VyrmAVSScript); for another build's package
# the host is the same with the package's name in place of VyrmAVSScript.
consumer_source(consumer_source ${CONSUMER_DIR} ${PACKAGE})
set(consumer_build ${WORK_DIR}/consumer-cmake)
set(configure ${CMAKE_COMMAND} -S ${consumer_source} -B ${consumer_build} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
if(MAKE_PROGRAM)
    list(APPEND configure -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
run("consumer configure" ${configure})
file(STRINGS ${consumer_build}/package.txt package)
list(GET package 0 package_dir)
list(GET package 1 pattern_dir)
string(FIND "${package_dir}" "${prefix}/" at)
if(NOT at EQUAL 0)
    fail("the consumer found the package in ${package_dir}, not in ${prefix}")
endif()
if(NOT EXISTS ${pattern_dir}/StandardHeader.pat)
    fail("${PACKAGE}_PATTERN_DIR ${pattern_dir} holds no StandardHeader.pat")
endif()
run("consumer build" ${CMAKE_COMMAND} --build ${consumer_build})
run("consumer (CMake)" ${consumer_build}/consumer)
message(STATUS "${RUN_OUTPUT}")
if(NOT RUN_OUTPUT MATCHES "libvyrmavsscript ${VERSION}\n")
    fail("the installed vyrmavsscript_version.h does not give ${VERSION}")
endif()

# The same host built with pkg-config alone.
if(NOT PKG_CONFIG)
    fail("no pkg-config")
endif()
run("pkg-config" ${PKG_CONFIG} --cflags --libs vyrmavsscript${SUFFIX})
separate_arguments(pc_flags UNIX_COMMAND "${RUN_OUTPUT}")
run("pkg-config libdir" ${PKG_CONFIG} --variable=libdir vyrmavsscript${SUFFIX})
string(STRIP "${RUN_OUTPUT}" pc_libdir)
get_filename_component(pc_libdir ${pc_libdir} REALPATH)
get_filename_component(prefix_libdir ${prefix}/${LIBDIR} REALPATH)
if(NOT pc_libdir STREQUAL prefix_libdir)
    fail("pkg-config's libdir is ${pc_libdir}, not ${prefix_libdir}")
endif()
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
run("consumer (pkg-config) build" ${CXX} -std=c++17 -Wall -Wextra -Werror
    ${CONSUMER_DIR}/main.cpp ${pc_flags} -Wl,-rpath,${pc_libdir} ${link_flags}
    -o ${WORK_DIR}/consumer-pc)
run("consumer (pkg-config)" ${WORK_DIR}/consumer-pc)
message(STATUS "${RUN_OUTPUT}")

# Every installed header compiles on its own and together with the others in
# a host built with QT_NO_KEYWORDS (no signals, slots or emit), included by
# their plain names through pkg-config's flags as a host does.
set(all_headers ${WORK_DIR}/allheaders.cpp)
file(WRITE ${all_headers} "// Generated by installconsumer.cmake.\n")
foreach(header IN LISTS installed_headers)
    get_filename_component(name ${header} NAME)
    file(APPEND ${all_headers} "#include <${name}>\n")
endforeach()
file(APPEND ${all_headers} "int main() { return 0; }\n")
run("every header under QT_NO_KEYWORDS" ${CXX} -std=c++17 -Wall -Wextra -Werror -DQT_NO_KEYWORDS
    ${all_headers} ${pc_flags} -Wl,-rpath,${pc_libdir} ${link_flags}
    -o ${WORK_DIR}/allheaders)
foreach(header IN LISTS installed_headers)
    get_filename_component(name ${header} NAME)
    file(WRITE ${WORK_DIR}/header-${name}.cpp "#include <${name}>\n")
    run("${header} on its own" ${CXX} -std=c++17 -Wall -Wextra -Werror -DQT_NO_KEYWORDS
        -fsyntax-only ${pc_flags} ${WORK_DIR}/header-${name}.cpp)
endforeach()

# Without makeidx (the -dev package installed without the tool) the package
# is still found, and names no tool; it used to fail in set_and_check.
file(READ ${consumer_build}/makeidx.txt makeidx)
if(NOT EXISTS "${makeidx}")
    fail("${PACKAGE}_MAKEIDX is ${makeidx}, which is not installed")
endif()
file(REMOVE ${makeidx})
run("consumer configure without makeidx" ${configure})
file(READ ${consumer_build}/makeidx.txt makeidx)
if(NOT makeidx STREQUAL "")
    fail("without makeidx installed, ${PACKAGE}_MAKEIDX is ${makeidx}")
endif()
