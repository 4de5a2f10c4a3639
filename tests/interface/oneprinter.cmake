# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake -P driver of the cli_one_printer test: no source of the command-line
# tool (TOOL_DIR) but PRINTER writes to a stream itself; every line goes
# through the printer, which escapes what a name or an argument holds.
cmake_minimum_required(VERSION 3.16)

file(GLOB sources ${TOOL_DIR}/*.cpp ${TOOL_DIR}/*.h)
set(found "")
foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME)
    if(name STREQUAL PRINTER)
        continue()
    endif()
    file(STRINGS ${source} lines REGEX
         "(printf|fputs|fputc|fwrite|puts|putchar|std::cout|std::cerr|qDebug|qInfo|qWarning|qCritical|QTextStream)")
    foreach(line IN LISTS lines)
        # A ";" in a line splits it; its empty tail is no output.
        if(NOT line STREQUAL "" AND NOT line MATCHES "^ *//")
            list(APPEND found "${name}: ${line}")
        endif()
    endforeach()
endforeach()
if(found)
    string(REPLACE ";" "\n  " found "${found}")
    message(FATAL_ERROR "output past ${PRINTER}:\n  ${found}")
endif()
