# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake -P driver of the include_arrows test. The library's areas (AREAS,
# folders under SOURCE_DIR/src) may include their own headers and core's;
# core includes no area; the host stand-ins (SOURCE_DIR/host) include nothing
# of ours. A quoted include is found by its file name, as the flat include
# path finds it.
cmake_minimum_required(VERSION 3.16)

string(REPLACE "," ";" AREAS "${AREAS}")
set(owner_of_names "")
foreach(area core ${AREAS})
    file(GLOB headers ${SOURCE_DIR}/src/${area}/*.h)
    foreach(header IN LISTS headers)
        get_filename_component(name ${header} NAME)
        set(owner_${name} ${area})
    endforeach()
endforeach()
file(GLOB project_headers ${SOURCE_DIR}/project/*.h)
foreach(header IN LISTS project_headers)
    get_filename_component(name ${header} NAME)
    set(owner_${name} project)
endforeach()

set(wrong "")
function(check_folder folder allowed)
    file(GLOB files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
            get_filename_component(name "${included}" NAME)
            set(owner "${owner_${name}}")
            if(owner AND NOT owner IN_LIST allowed)
                file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
                list(APPEND wrong "${shown} includes ${name} (${owner})")
            endif()
        endforeach()
    endforeach()
    set(wrong ${wrong} PARENT_SCOPE)
endfunction()

check_folder(src/core "core")
foreach(area IN LISTS AREAS)
    check_folder(src/${area} "core;${area}")
endforeach()
check_folder(host/effectdata "")
check_folder(host/vyrfc "")

if(wrong)
    string(REPLACE ";" "\n  " wrong "${wrong}")
    message(FATAL_ERROR "an include runs against the layout's arrows:\n  ${wrong}")
endif()
