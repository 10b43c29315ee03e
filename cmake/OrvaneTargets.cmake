# Helpers shared by every area of the tree.
#
# The units of a library compile in batches, one compiler run per batch of
# units of the same folder: the area's headers are parsed once per batch.
# tools/unity-batches.py makes the batches at configure time and keeps apart
# two units that define the same file-local name.
option(ORVANE_LIB_UNITY "Compile the units of a library in batches" ON)
set(ORVANE_LIB_UNITY_BATCH 8 CACHE STRING "Library units per compiled batch")
# The interpreter a version manager's shim (pyenv) starts, not the shim: the
# shim costs more than a second each time, FindPython starts it several
# times and the batching once for every target. Given to FindPython, which
# then checks that interpreter only.
if(NOT Python3_EXECUTABLE)
    find_program(_orvane_python_found NAMES python3 NO_CACHE)
    if(_orvane_python_found)
        execute_process(COMMAND "${_orvane_python_found}" -c "import sys; print(sys.executable)"
            OUTPUT_VARIABLE _orvane_python OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE _orvane_python_rc)
        if(_orvane_python_rc EQUAL 0 AND EXISTS "${_orvane_python}")
            set(Python3_EXECUTABLE "${_orvane_python}" CACHE FILEPATH "The Python 3 interpreter")
        endif()
    endif()
endif()
find_package(Python3 COMPONENTS Interpreter)
set(ORVANE_PYTHON "${Python3_EXECUTABLE}")
if(Python3_Interpreter_FOUND)
    execute_process(COMMAND "${Python3_EXECUTABLE}" -c "import sys; print(sys.executable)"
        OUTPUT_VARIABLE _orvane_python OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE _orvane_python_rc)
    if(_orvane_python_rc EQUAL 0 AND EXISTS "${_orvane_python}")
        set(ORVANE_PYTHON "${_orvane_python}")
    endif()
endif()

# orvane_unity_batches(<target> <prefix> <units>...)
#   Batches the given units of <target> (group names start with <prefix>).
#   With ORVANE_UNITY_GROUP_DEPTH set in the caller's scope, units of the
#   folders below that many levels of the tree share batches.
function(orvane_unity_batches target prefix)
    if(NOT Python3_Interpreter_FOUND)
        return()
    endif()
    set(_depth "")
    if(DEFINED ORVANE_UNITY_GROUP_DEPTH)
        set(_depth --group-depth "${ORVANE_UNITY_GROUP_DEPTH}")
    endif()
    set(_units "")
    foreach(_src IN LISTS ARGN)
        string(FIND "${_src}" "${PROJECT_SOURCE_DIR}/" _at)
        if(_src MATCHES "\\.(cpp|h)$" AND _at EQUAL 0)
            list(APPEND _units "${_src}")
        endif()
    endforeach()
    if(NOT _units)
        return()
    endif()
    execute_process(
        COMMAND "${ORVANE_PYTHON}" "${PROJECT_SOURCE_DIR}/tools/unity-batches.py"
                "${PROJECT_SOURCE_DIR}" "${ORVANE_LIB_UNITY_BATCH}" --prefix "${prefix}" ${_depth} ${_units}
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
        elseif(_line MATCHES "^moc\t([^\t]+)\t(.+)$")
            list(APPEND _mocs_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
        elseif(_line MATCHES "^([^\t]+)\t([^\t]+)(\t(.+))?$")
            set(_group "${CMAKE_MATCH_1}")
            set(_unit "${CMAKE_MATCH_2}")
            set(_moc "${CMAKE_MATCH_4}")
            file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${_unit}")
            if(NOT _group IN_LIST _groups)
                list(APPEND _groups "${_group}")
                set(_members_${_group} "")
                set(_files_${_group} "")
                set(_mocs_${_group} "")
            endif()
            list(APPEND _members_${_group} "${_rel}")
            list(APPEND _files_${_group} "${_unit}")
            if(_moc)
                list(APPEND _mocs_${_group} "${_moc}")
            endif()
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
        # The moc output of the units' own headers joins the batch (AUTOMOC
        # sees the include, writes the file under <target>_autogen/include
        # and leaves it out of its mocs_compilation.cpp): its Qt and area
        # headers are parsed already.
        foreach(_moc IN LISTS _mocs_${_group})
            string(APPEND _text "#include \"${_moc}\"\n")
        endforeach()
        file(CONFIGURE OUTPUT "${_dir}/${_group}.cpp" CONTENT "${_text}" @ONLY)
        set_source_files_properties(${_files_${_group}} TARGET_DIRECTORY ${target}
            PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE "${_dir}/${_group}.cpp")
    endforeach()
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    # An unnamed namespace of a unit is no longer the main file's in a batch
    # (a warning of GCC's only).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# orvane_moc_without_pch(<target>...)
#   The moc units AUTOMOC gathers in a target's mocs_compilation.cpp compile
#   without its precompiled header: the batches take most moc output in, and
#   loading the header into the file that is left, often empty, costs more
#   than parsing what it still holds. Call from the folder of the targets.
function(orvane_moc_without_pch)
    foreach(_target IN LISTS ARGN)
        set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${_target}_autogen/mocs_compilation.cpp"
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
endfunction()

# orvane_compile_resources(<target>)
#   Compiles the target's .qrc files through rcc into units without the
#   target's precompiled header: loading it costs a resource unit several
#   times what its data does. orvane_area_library calls it once the folder
#   is read, so a .qrc added to the target later in the folder is included.
#   A .qrc that lists QML or JavaScript files goes through Qt's QML compiler
#   when qmlcachegen is installed (qtdeclarative5-dev-tools): each file is
#   compiled into the program, so no start compiles or reads from the disk
#   cache the views it shows. The QML sources stay in the resources, and a
#   file loaded from elsewhere is compiled as usual. One loader per folder:
#   the target's QML resources are compiled in one call.
function(orvane_compile_resources target)
    get_target_property(_srcs ${target} SOURCES)
    set(_qml_qrc "")
    foreach(_src IN LISTS _srcs)
        if(NOT _src MATCHES "\\.qrc$")
            continue()
        endif()
        set_source_files_properties("${_src}" PROPERTIES SKIP_AUTORCC ON)
        file(READ "${_src}" _qrc_text)
        if(ORVANE_QML_COMPILER AND _qrc_text MATCHES "\\.(qml|js)</file>")
            list(APPEND _qml_qrc "${_src}")
            continue()
        endif()
        set(_cpp "")
        # Without the files' modification times: a fresh clone then compiles
        # the same resource code and the compiler cache can reuse it.
        qt5_add_resources(_cpp "${_src}" OPTIONS --format-version 1)
        set_source_files_properties(${_cpp} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOGEN ON)
        target_sources(${target} PRIVATE ${_cpp})
    endforeach()
    if(_qml_qrc)
        set(_cpp "")
        qtquick_compiler_add_resources(_cpp ${_qml_qrc} OPTIONS --format-version 1)
        set_source_files_properties(${_cpp} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOGEN ON)
        target_sources(${target} PRIVATE ${_cpp})
    endif()
endfunction()

# orvane_area_library(<target> <dir> [EXCLUDE <files>...] [PCH <headers>...]
#                     [PCH_FROM <library>])
#   One static library per area: every .cpp/.h under <dir> (recursively) is
#   part of it, so adding a file needs no CMake edit. The tree root is the
#   include root, so units include each other as "src/core/base/taskqueue.h".
#   PCH_FROM reuses the precompiled header of a library below, built once
#   for both: the compiler takes it only where the two compile with the same
#   macros of its headers (no -pthread's _REENTRANT or -fopenmp's _OPENMP on
#   one side only) and otherwise parses the headers again, with a warning.
function(orvane_area_library target dir)
    cmake_parse_arguments(ARG "" "PCH_FROM" "EXCLUDE;PCH" ${ARGN})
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
    elseif(ARG_PCH_FROM)
        target_precompile_headers(${target} REUSE_FROM ${ARG_PCH_FROM})
    endif()
    # A deferred call reads its arguments when it runs: the name goes in now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL orvane_compile_resources [[${target}]])")
    orvane_moc_without_pch(${target})
endfunction()

# Qt headers every library precompiles.
set(ORVANE_QT_PCH <QtCore/QObject> <QtCore/QString> <QtCore/QVariant>
    <QtCore/QDebug> <QtCore/QThread> <QtCore/QHash> <QtCore/QVector>
    <functional> <memory> <mutex> <vector> <string>)

# orvane_moc_in_tree_includes()
#   moc reads every header it finds on the include path to learn the macros
#   a header may use, which for a widget header is most of Qt again: about
#   0.7 s of CPU for each header, and some 250 s for the tree. The meta-object
#   code of this tree's headers comes out the same from the macros of the
#   tree's own headers, so every moc run of every target (called from the top
#   folder once all are made) gets only the include folders inside the source
#   and build trees, and QtNetwork's own folder: its headers declare the
#   socket enums as metatypes, which the generated code of a class with such
#   arguments registers on first use (their includes of other Qt folders are
#   not found and not read). ORVANE_MOC_ALL_INCLUDES=ON gives moc every
#   folder again.
option(ORVANE_MOC_ALL_INCLUDES "moc reads the headers of every include folder, not only the tree's" OFF)
function(orvane_moc_in_tree_includes)
    if(ORVANE_MOC_ALL_INCLUDES OR NOT TARGET Qt5::moc)
        return()
    endif()
    get_target_property(_moc Qt5::moc IMPORTED_LOCATION)
    set(_wrapper "${PROJECT_BINARY_DIR}/moc-in-tree-includes.sh")
    file(CONFIGURE OUTPUT "${_wrapper}.in" @ONLY CONTENT [[#!/bin/sh
# Made by CMake: runs moc with the include folders of the source and build
# trees only.
n=$#
while [ "$n" -gt 0 ]; do
    a=$1
    shift
    n=$((n - 1))
    case $a in
        "-I@PROJECT_SOURCE_DIR@" | "-I@PROJECT_SOURCE_DIR@/"* | "-I@PROJECT_BINARY_DIR@" | "-I@PROJECT_BINARY_DIR@/"*)
            set -- "$@" "$a" ;;
        -I*/QtNetwork)
            set -- "$@" "$a" ;;
        -I*) ;;
        *) set -- "$@" "$a" ;;
    esac
done
exec "@_moc@" "$@"
]])
    file(COPY_FILE "${_wrapper}.in" "${_wrapper}" ONLY_IF_DIFFERENT)
    file(CHMOD "${_wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    _orvane_moc_wrapper_in("${PROJECT_SOURCE_DIR}" "${_wrapper}")
endfunction()

function(_orvane_moc_wrapper_in dir wrapper)
    get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target IN LISTS _targets)
        get_target_property(_type ${_target} TYPE)
        if(_type STREQUAL "INTERFACE_LIBRARY" OR _type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(_automoc ${_target} AUTOMOC)
        if(_automoc)
            set_property(TARGET ${_target} PROPERTY AUTOMOC_EXECUTABLE "${wrapper}")
        endif()
    endforeach()
    get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(_sub IN LISTS _subdirs)
        _orvane_moc_wrapper_in("${_sub}" "${wrapper}")
    endforeach()
endfunction()
