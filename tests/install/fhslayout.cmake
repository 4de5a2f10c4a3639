# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake -P driver of install_fhs: configures and builds this source tree with
# VYRM_INSTALL_LAYOUT=fhs and the outer build's libdir in a build folder of
# its own (the library compiles in the installed places, so the prefix is
# this test's), installs it there, and runs the installed vyrmavs timeline,
# index and state, and a host that calls no setter, where no Resources/
# folder exists.
cmake_minimum_required(VERSION 3.16)

set(DRIVER_NAME install_fhs)
include(${SOURCE_DIR}/tests/install/driver.cmake)

set(build ${WORK_DIR}/build)
set(prefix ${WORK_DIR}/prefix)
set(media ${WORK_DIR}/media)
file(REMOVE_RECURSE ${prefix} ${media})
file(MAKE_DIRECTORY ${WORK_DIR}/tmp ${media}/idx)
set(ENV{TMPDIR} ${WORK_DIR}/tmp)
unset(ENV{LD_LIBRARY_PATH})

build_and_install(${build} ${prefix} -DVYRM_INSTALL_LAYOUT=fhs)

# The layout: patterns under share/, the tool under libexec/, no bundle.
if(EXISTS ${prefix}/Resources)
    fail("the fhs layout installed Resources/")
endif()
if(EXISTS ${prefix}/${BINDIR}/makeidx)
    fail("the fhs layout installed makeidx into ${BINDIR}/")
endif()
set(patterns share/vyrmavsscript${SOVERSION}/Pattern)
set(tool libexec/vyrmavsscript${SOVERSION}/makeidx)
foreach(file ${patterns}/StandardHeader.pat ${patterns}/Dissolve.pat ${tool}
             ${BINDIR}/vyrmavs${SUFFIX} ${LIBDIR}/pkgconfig/vyrmavsscript${SUFFIX}.pc
             ${LIBDIR}/cmake/${PACKAGE}/${PACKAGE}Config.cmake)
    if(NOT EXISTS ${prefix}/${file})
        fail("missing ${file}")
    endif()
endforeach()

# The installed CLI, run from a folder of its own, finds both.
set(vyrmavs ${prefix}/${BINDIR}/vyrmavs${SUFFIX})
set(clip ${media}/clip.mp4)
run("ffmpeg" ${FFMPEG} -hide_banner -loglevel error -nostdin -y
    -f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v mpeg4 ${clip})
file(WRITE ${media}/project.json
    "{ \"items\": [ { \"properties\": { \"url\": \"${clip}\", \"type\": \"video\", \"ss\": 0, \"t\": 1 } },\n"
    "             { \"properties\": { \"url\": \"${clip}\", \"type\": \"video\", \"ss\": 0, \"t\": 1 } } ],\n"
    "  \"joints\": [ { \"groups\": { \"Transition\": { \"checked\": true, \"data\": {\n"
    "      \"trans_pattern\": \"Dissolve\", \"trans_length\": 200 } } } } ],\n"
    "  \"transitions\": { \"Dissolve\": \"Dissolve.pat\" } }\n")
run("vyrmavs timeline" ${vyrmavs} timeline ${media}/project.json -o ${media}/t.avs
    --index-dir ${media}/idx)
file(READ ${media}/t.avs script)
foreach(pattern StandardHeader.pat Dissolve.pat)
    expect_import(${media}/t.avs ${pattern} "the timeline")
endforeach()
# Its --help names the folder the script imported from and the installed
# tool, not the bundle's places.
string(REGEX MATCH "import\\(\"([^\"]*)/StandardHeader\\.pat\"\\)" imported "${script}")
set(imported "${CMAKE_MATCH_1}")
run("vyrmavs timeline --help" ${vyrmavs} timeline --help)
if(NOT RUN_OUTPUT MATCHES "--pattern-dir DIR[^\n]*\n[^\n]*default:\n +([^\n]+)\n"
   OR NOT CMAKE_MATCH_1 STREQUAL "${imported}/")
    fail("vyrmavs timeline --help names another pattern folder than ${imported}/:\n${RUN_OUTPUT}")
endif()
if(NOT RUN_OUTPUT MATCHES "--makeidx PATH[^\n]*default:\n +([^\n]+)\n"
   OR NOT EXISTS "${CMAKE_MATCH_1}" OR CMAKE_MATCH_1 MATCHES "/${BINDIR}/makeidx$")
    fail("vyrmavs timeline --help names no installed makeidx:\n${RUN_OUTPUT}")
endif()
run("vyrmavs index" ${vyrmavs} index ${clip} --index-dir ${media}/idx)
run("vyrmavs state" ${vyrmavs} state ${clip} --index-dir ${media}/idx)
if(NOT RUN_OUTPUT MATCHES "^3 ${media}/idx/[0-9a-f]+\\.ffindex\n$")
    fail("vyrmavs state does not report the index made:\n${RUN_OUTPUT}")
endif()
if(NOT RUN_ERROR STREQUAL "")
    fail("vyrmavs state wrote to stderr:\n${RUN_ERROR}")
endif()
if(NOT script MATCHES "cachefile = \"${media}/idx/")
    fail("the timeline names no index file in ${media}/idx:\n${script}")
endif()

# pkg-config names both places for hosts that point the library there.
if(PKG_CONFIG)
    set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
    foreach(variable patterndir makeidx)
        run("pkg-config ${variable}" ${PKG_CONFIG} --variable=${variable} vyrmavsscript${SUFFIX})
        string(STRIP "${RUN_OUTPUT}" place)
        if(NOT EXISTS "${place}")
            fail("pkg-config's ${variable} ${place} does not exist")
        endif()
    endforeach()
endif()

# A host that names neither place: the library finds the installed patterns
# and runs the installed makeidx (it used to import <bin>/../Resources/... and
# find no tool).
consumer_source(consumer_source ${SOURCE_DIR}/tests/install/consumer ${PACKAGE})
set(consumer_build ${WORK_DIR}/consumer)
file(REMOVE_RECURSE ${consumer_build})
set(configure ${CMAKE_COMMAND} -S ${consumer_source} -B ${consumer_build} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
if(MAKE_PROGRAM)
    list(APPEND configure -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
run("consumer configure" ${configure})
run("consumer build" ${CMAKE_COMMAND} --build ${consumer_build})
run("consumer without setters" ${consumer_build}/consumer --installed-places)
foreach(place "${prefix}/${patterns}/StandardHeader.pat" "${prefix}/${tool}")
    string(FIND "${RUN_OUTPUT}" "${place}" at)
    if(at EQUAL -1)
        fail("the host without setters does not use ${place}:\n${RUN_OUTPUT}")
    endif()
endforeach()
message(STATUS "${RUN_OUTPUT}")
