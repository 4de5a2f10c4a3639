# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Shared by the cmake -P test drivers: include() it after setting
# DRIVER_NAME, the test's name that prefixes every failure.

# fail(TEXT...): stops the test with the texts joined.
function(fail)
    string(JOIN "" message ${ARGN})
    message(FATAL_ERROR "${DRIVER_NAME}: ${message}")
endfunction()

# expect_import(SCRIPT_FILE PATTERN WHAT): the script imports PATTERN by a
# path that exists (the installed pattern folder).
function(expect_import script_file pattern what)
    file(READ ${script_file} script)
    string(REPLACE "." "\\." escaped ${pattern})
    if(NOT script MATCHES "import\\(\"([^\"]*/${escaped})\"\\)")
        fail("${what} imports no ${pattern}:\n${script}")
    endif()
    if(NOT EXISTS "${CMAKE_MATCH_1}")
        fail("${what} imports ${CMAKE_MATCH_1}, which is not installed")
    endif()
endfunction()

# run(NAME COMMAND...): runs a step (at most 300 s) and fails with its output
# when it fails; RUN_OUTPUT and RUN_ERROR hold its stdout and stderr.
function(run name)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                    TIMEOUT 300)
    if(NOT rc EQUAL 0)
        fail("${name} failed (${rc}):\n${out}${err}")
    endif()
    set(RUN_OUTPUT "${out}" PARENT_SCOPE)
    set(RUN_ERROR "${err}" PARENT_SCOPE)
endfunction()

# build_and_install(BUILD PREFIX OPTION...): configures this source tree in
# BUILD with the outer build's tools, type, Qt and libdir, tests and
# benchmarks off, the options given, PREFIX as its prefix; builds and
# installs it.
function(build_and_install build prefix)
    set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
        -DVYRM_BUILD_TESTS=OFF -DVYRM_BUILD_BENCH=OFF
        -DCMAKE_INSTALL_PREFIX=${prefix} -DCMAKE_INSTALL_LIBDIR=${LIBDIR}
        -DQT_MAJOR_VERSION=${QT_MAJOR_VERSION}
        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
        ${ARGN})
    if(MAKE_PROGRAM)
        list(APPEND configure -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
    endif()
    run("configure" ${configure})
    run("build" ${CMAKE_COMMAND} --build ${build} --parallel)
    run("install" ${CMAKE_COMMAND} --install ${build})
endfunction()

# consumer_source(VAR CONSUMER_DIR PACKAGE): VAR names the folder of the test
# host (tests/install/consumer, CONSUMER_DIR) for PACKAGE: the folder itself
# for VyrmAVSScript, else a copy in WORK_DIR that finds PACKAGE instead.
function(consumer_source var consumer_dir package)
    set(source ${consumer_dir})
    if(NOT package STREQUAL "VyrmAVSScript")
        set(source ${WORK_DIR}/consumer-source)
        file(READ ${consumer_dir}/CMakeLists.txt host_cmake)
        string(REPLACE "VyrmAVSScript" "${package}" host_cmake "${host_cmake}")
        file(WRITE ${source}/CMakeLists.txt "${host_cmake}")
        file(COPY ${consumer_dir}/main.cpp DESTINATION ${source})
    endif()
    set(${var} ${source} PARENT_SCOPE)
endfunction()
