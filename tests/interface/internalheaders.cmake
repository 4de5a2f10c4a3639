# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake -P driver of the internal_headers test: every header under DIRS that
# is not one of PUBLIC (the installed ones) is named *_p.h or says
# "internal" in its first lines, so a reader knows a host never sees it.
cmake_minimum_required(VERSION 3.16)

string(REPLACE "," ";" DIRS "${DIRS}")
string(REPLACE "," ";" PUBLIC "${PUBLIC}")
set(unmarked "")
foreach(dir IN LISTS DIRS)
    file(GLOB_RECURSE headers ${SOURCE_DIR}/${dir}/*.h)
    foreach(header IN LISTS headers)
        get_filename_component(name ${header} NAME)
        if(header IN_LIST PUBLIC OR name MATCHES "_p\\.h$")
            continue()
        endif()
        file(STRINGS ${header} top LIMIT_COUNT 10)
        string(TOLOWER "${top}" top)
        if(NOT top MATCHES "internal")
            file(RELATIVE_PATH shown ${SOURCE_DIR} ${header})
            list(APPEND unmarked ${shown})
        endif()
    endforeach()
endforeach()
if(unmarked)
    string(REPLACE ";" "\n  " unmarked "${unmarked}")
    message(FATAL_ERROR "not installed, yet neither *_p.h nor marked internal at the top:\n  ${unmarked}")
endif()
