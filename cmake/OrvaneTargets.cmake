# Helpers shared by every area of the tree.
#
# The units of a library compile in batches, one compiler run per batch of
# units of the same folder: the area's headers are parsed once per batch.
# tools/unity-batches.py makes the batches at configure time and keeps apart
# two units that define the same file-local name.
option(ORVANE_LIB_UNITY "Compile the units of a library in batches" ON)
set(ORVANE_LIB_UNITY_BATCH 8 CACHE STRING "Library units per compiled batch")
find_package(Python3 COMPONENTS Interpreter)

# orvane_unity_batches(<target> <prefix> <units>...)
#   Batches the given units of <target> (group names start with <prefix>).
function(orvane_unity_batches target prefix)
    if(NOT Python3_Interpreter_FOUND)
        return()
    endif()
    set(_units "")
    foreach(_src IN LISTS ARGN)
        string(FIND "${_src}" "${PROJECT_SOURCE_DIR}/" _at)
        if(_src MATCHES "\\.cpp$" AND _at EQUAL 0)
            list(APPEND _units "${_src}")
        endif()
    endforeach()
    if(NOT _units)
        return()
    endif()
    execute_process(
        COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tools/unity-batches.py"
                "${PROJECT_SOURCE_DIR}" "${ORVANE_LIB_UNITY_BATCH}" --prefix "${prefix}" ${_units}
        OUTPUT_VARIABLE _lines RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        message(WARNING "${target}: no batches (tools/unity-batches.py failed)")
        return()
    endif()
    # The batch files include their units by paths from the source root, so
    # that two clones of the tree compile the same text (and share the
    # compiler cache); each unit's macros are undefined after it.
    set(_after "")
    set(_groups "")
    string(REPLACE "\n" ";" _lines "${_lines}")
    foreach(_line IN LISTS _lines)
        if(_line MATCHES "^#undef\t(.+)$")
            string(APPEND _after "#undef ${CMAKE_MATCH_1}\n")
        elseif(_line MATCHES "^([^\t]+)\t(.+)$")
            set(_group "${CMAKE_MATCH_1}")
            file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${CMAKE_MATCH_2}")
            if(NOT _group IN_LIST _groups)
                list(APPEND _groups "${_group}")
                set(_members_${_group} "")
                set(_files_${_group} "")
            endif()
            list(APPEND _members_${_group} "${_rel}")
            list(APPEND _files_${_group} "${CMAKE_MATCH_2}")
        endif()
    endforeach()
    set(_dir "${CMAKE_CURRENT_BINARY_DIR}/batches/${target}")
    foreach(_group IN LISTS _groups)
        list(LENGTH _members_${_group} _count)
        if(_count LESS 2)
            continue()
        endif()
        set(_text "// Made by CMake: one compiler run for these units.\n")
        foreach(_rel IN LISTS _members_${_group})
            string(APPEND _text "#include \"${_rel}\"\n${_after}")
        endforeach()
        file(CONFIGURE OUTPUT "${_dir}/${_group}.cpp" CONTENT "${_text}" @ONLY)
        set_source_files_properties(${_files_${_group}} TARGET_DIRECTORY ${target}
            PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE "${_dir}/${_group}.cpp")
    endforeach()
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    # An unnamed namespace of a unit is no longer the main file's in a batch.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# orvane_area_library(<target> <dir> [EXCLUDE <files>...] [PCH <headers>...])
#   One static library per area: every .cpp/.h under <dir> (recursively) is
#   part of it, so adding a file needs no CMake edit. The tree root is the
#   include root, so units include each other as "src/core/base/taskqueue.h".
function(orvane_area_library target dir)
    cmake_parse_arguments(ARG "" "" "EXCLUDE;PCH" ${ARGN})
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
        "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    foreach(_ex IN LISTS ARG_EXCLUDE)
        list(FILTER _srcs EXCLUDE REGEX "${_ex}")
    endforeach()
    list(FILTER _srcs INCLUDE REGEX ".*")
    set(_has_cpp FALSE)
    foreach(_s IN LISTS _srcs)
        if(_s MATCHES "\\.cpp$")
            set(_has_cpp TRUE)
        endif()
    endforeach()
    if(NOT _has_cpp)
        # An area whose units have not landed yet still gives a library.
        set(_empty "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
        file(WRITE "${_empty}" "// no units yet\n")
        list(APPEND _srcs "${_empty}")
    endif()
    add_library(${target} STATIC ${_srcs})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
    if(ORVANE_LIB_UNITY)
        orvane_unity_batches(${target} "" ${_srcs})
    endif()
    if(ARG_PCH)
        target_precompile_headers(${target} PRIVATE ${ARG_PCH})
    endif()
endfunction()

# Qt headers every library precompiles.
set(ORVANE_QT_PCH <QtCore/QObject> <QtCore/QString> <QtCore/QVariant>
    <QtCore/QDebug> <QtCore/QThread> <QtCore/QHash> <QtCore/QVector>
    <functional> <memory> <mutex> <vector> <string>)
