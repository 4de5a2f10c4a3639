# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake -P driver of doc_example_firsthost: installs the build into a prefix
# of its own, builds docs/examples/firsthost against it as an outside host
# would (find_package and install.md's post-build copies), and runs it twice
# on a clip made with ffmpeg: the first run indexes and writes, the second
# finds the index file kept and skips the run.
cmake_minimum_required(VERSION 3.16)

set(DRIVER_NAME doc_example_firsthost)
include(${SOURCE_DIR}/tests/install/driver.cmake)

# install.md shows the host's post-build copies; they must be the ones this
# host is built with.
file(READ ${SOURCE_DIR}/docs/install.md install_md)
file(READ ${SOURCE_DIR}/docs/examples/firsthost/CMakeLists.txt host_cmake)
if(NOT install_md MATCHES "```cmake\n(set\\(CMAKE_RUNTIME_OUTPUT_DIRECTORY[^`]*POST_BUILD[^`]*)```")
    fail("install.md has no post-build snippet starting with CMAKE_RUNTIME_OUTPUT_DIRECTORY")
endif()
# Compared without comments and line breaks; the page calls the program myhost.
string(REPLACE "myhost" "firsthost" snippet "${CMAKE_MATCH_1}")
foreach(text snippet host_cmake)
    string(REGEX REPLACE "#[^\n]*" "" ${text} "${${text}}")
    string(REGEX REPLACE "[ \n]+" " " ${text} "${${text}}")
    string(STRIP "${${text}}" ${text})
endforeach()
string(FIND "${host_cmake}" "${snippet}" at)
if(at LESS 0)
    fail("install.md's post-build snippet is not the one of docs/examples/firsthost:\n"
         "${snippet}")
endif()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/tmp ${WORK_DIR}/run)
set(ENV{TMPDIR} ${WORK_DIR}/tmp)
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{CMAKE_PREFIX_PATH})
run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The host's build folder lies inside its source folder, the usual way, so
# that copies aimed one folder too high would show in the source folder.
set(host_source ${WORK_DIR}/firsthost)
file(COPY ${SOURCE_DIR}/docs/examples/firsthost/ DESTINATION ${host_source})
# A host on Qt 6 is the same with its package's name (install.md).
if(NOT PACKAGE STREQUAL "VyrmAVSScript")
    file(READ ${host_source}/CMakeLists.txt host_cmake)
    string(REPLACE "VyrmAVSScript" "${PACKAGE}" host_cmake "${host_cmake}")
    file(WRITE ${host_source}/CMakeLists.txt "${host_cmake}")
endif()
set(host_build ${host_source}/build)
set(configure ${CMAKE_COMMAND} -S ${host_source} -B ${host_build} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
if(MAKE_PROGRAM)
    list(APPEND configure -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
run("configure" ${configure})
run("build" ${CMAKE_COMMAND} --build ${host_build})
if(EXISTS ${host_source}/Resources)
    fail("the post-build copies wrote Resources/ into the host's source folder")
endif()
foreach(file bin/firsthost Resources/AVSScripts/Pattern/StandardHeader.pat
             Resources/AVSScripts/Pattern/Dissolve.pat)
    if(NOT EXISTS ${host_build}/${file})
        fail("the host's build has no ${file}")
    endif()
endforeach()
if(NOT EXISTS ${host_build}/bin/makeidx)
    fail("the host's build has no bin/makeidx")
endif()

set(clip ${WORK_DIR}/run/clip.mp4)
set(srt ${WORK_DIR}/run/clip.srt)
run("ffmpeg" ${FFMPEG} -hide_banner -loglevel error -nostdin -y
    -f lavfi -i testsrc=size=160x120:rate=25:duration=4 -f lavfi -i sine=duration=4
    -c:v mpeg4 -c:a aac -shortest ${clip})
file(WRITE ${srt} "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n")

run("first run" ${host_build}/bin/firsthost ${clip} ${srt} ${WORK_DIR}/run)
message(STATUS "${RUN_OUTPUT}")
if(NOT RUN_OUTPUT MATCHES "named by the script and present")
    fail("the first run made no index file the script names:\n${RUN_OUTPUT}")
endif()
file(READ ${WORK_DIR}/run/timeline.avs script)
foreach(expected "import\\(\"${host_build}/bin/../Resources/AVSScripts/Pattern/Dissolve.pat\"\\)"
                 "subtitles='${srt}'" "\nreturn final\n$")
    if(NOT script MATCHES "${expected}")
        fail("the script lacks ${expected}:\n${script}")
    endif()
endforeach()
file(READ ${srt}.style style)
if(NOT style MATCHES "\nStyle: Default,DejaVu Sans,24,")
    fail("the style file has no Default style of size 24:\n${style}")
endif()

run("second run" ${host_build}/bin/firsthost ${clip} ${srt} ${WORK_DIR}/run)
message(STATUS "${RUN_OUTPUT}")
if(NOT RUN_OUTPUT MATCHES "already indexed")
    fail("the second run did not find the index file of the first:\n${RUN_OUTPUT}")
endif()

# The host installed with its own install rules, and run from there after
# the library's install is gone: everything it needs lies in its own tree.
set(app ${WORK_DIR}/app)
run("host install" ${CMAKE_COMMAND} --install ${host_build} --prefix ${app})
file(GLOB_RECURSE app_library ${app}/*/libvyrmavsscript*.so.1)
if(NOT app_library)
    fail("the host's install has no libvyrmavsscript .so.1")
endif()
foreach(file bin/firsthost bin/makeidx Resources/AVSScripts/Pattern/StandardHeader.pat
             Resources/AVSScripts/Pattern/Dissolve.pat)
    if(NOT EXISTS ${app}/${file})
        fail("the host's install has no ${file}")
    endif()
endforeach()
file(REMOVE_RECURSE ${prefix})
file(MAKE_DIRECTORY ${WORK_DIR}/run-installed)
run("installed host" ${app}/bin/firsthost ${clip} ${srt} ${WORK_DIR}/run-installed)
message(STATUS "${RUN_OUTPUT}")
if(NOT RUN_OUTPUT MATCHES "named by the script and present")
    fail("the installed host made no index file the script names:\n${RUN_OUTPUT}")
endif()
file(READ ${WORK_DIR}/run-installed/timeline.avs script)
if(NOT script MATCHES "import\\(\"${app}/bin/../Resources/AVSScripts/Pattern/Dissolve.pat\"\\)")
    fail("the installed host's script does not import its own patterns:\n${script}")
endif()
