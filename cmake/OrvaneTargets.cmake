# Helpers shared by every area of the tree.
#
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
    if(ARG_PCH)
        target_precompile_headers(${target} PRIVATE ${ARG_PCH})
    endif()
endfunction()

# Qt headers every library precompiles.
set(ORVANE_QT_PCH <QtCore/QObject> <QtCore/QString> <QtCore/QVariant>
    <QtCore/QDebug> <QtCore/QThread> <QtCore/QHash> <QtCore/QVector>
    <functional> <memory> <mutex> <vector> <string>)
