# CTest entries of one test file, one per test, listed from the program that
# holds the file's folder (run-isolated.sh --file narrows its listing to the
# file). CTest calls orvane_write_file_tests when it reads the test folder,
# from the small file tests/CMakeLists.txt generates for each test file; the
# configuration uses the quoting helpers only.
#
# orvane_write_file_tests(
#     PROGRAM <test program>       WRAPPER <run-isolated.sh>
#     FILE <file's path from tests/>
#     NAME <entry prefix>          the entries are <NAME>/<Suite>.<Test>
#     OUTPUT <file to write>       add_test/set_tests_properties, to include
#     [OWN_DISPLAY]                the tests run on an X server of their own
#     [OWN_NETWORK]                and in a network of their own
#     [TIMEOUT <seconds>]          of each entry, 300 unless given
#     [LISTING_TIMEOUT <seconds>]  of the listing, 60 unless given
#     [COST <seconds>]             of the whole file, shared by its entries
#     [LOCK <resource>]            no two entries holding it run at once
#     [CMAKE <cmake>]              runs the entry of a failed listing
#     [RESULT <variable>])         TRUE when the program listed the file
#
# A test named DISABLED_* or in a DISABLED_* suite (or instantiation) is
# registered disabled, as GoogleTest skips it. A program that is missing, a
# listing that fails and a listing without a test each give one failing entry,
# <NAME>/NOT_BUILT, <NAME>/LISTING_FAILED or <NAME>/NO_TESTS, whose output
# says what happened: the file's tests never vanish from a run unseen.

# <value> as a bracket argument, its closing bracket absent from the value.
function(_orvane_bracket out value)
    set(_eq "=")
    while(value MATCHES "]${_eq}]")
        string(APPEND _eq "=")
    endwhile()
    set(${out} "[${_eq}[${value}]${_eq}]" PARENT_SCOPE)
endfunction()

# One call of <command> over the arguments after it, each as a bracket
# argument (read one by one: a value may hold a semicolon).
function(_orvane_command out command)
    set(_line "${command}(")
    set(_sep "")
    if(ARGC GREATER 2)
        math(EXPR _last "${ARGC} - 1")
        foreach(_i RANGE 2 ${_last})
            _orvane_bracket(_quoted "${ARGV${_i}}")
            string(APPEND _line "${_sep}${_quoted}")
            set(_sep " ")
        endforeach()
    endif()
    set(${out} "${_line})\n" PARENT_SCOPE)
endfunction()

# <seconds> (a decimal number) shared by <count>, in seconds to the thousandth.
function(_orvane_share out seconds count)
    if(NOT seconds MATCHES "^([0-9]*)(\\.([0-9]*))?$")
        message(FATAL_ERROR "orvane_write_file_tests: COST ${seconds} is not a number of seconds")
    endif()
    set(_whole "${CMAKE_MATCH_1}")
    string(SUBSTRING "${CMAKE_MATCH_3}000" 0 3 _thousandths)
    math(EXPR _share "(0${_whole} * 1000 + 1${_thousandths} - 1000) / ${count}")
    math(EXPR _whole "${_share} / 1000")
    math(EXPR _thousandths "${_share} % 1000 + 1000")
    string(SUBSTRING "${_thousandths}" 1 3 _thousandths)
    set(${out} "${_whole}.${_thousandths}" PARENT_SCOPE)
endfunction()

# The one failing entry <name>, whose output is <message>.
function(_orvane_failing_entry out cmake name message)
    _orvane_command(_add add_test "${name}" "${cmake}" -E echo "FILE NOT LISTED: ${message}")
    _orvane_command(_props set_tests_properties "${name}" PROPERTIES
        FAIL_REGULAR_EXPRESSION "FILE NOT LISTED" TIMEOUT 60)
    set(${out} "${_add}${_props}" PARENT_SCOPE)
endfunction()

function(orvane_write_file_tests)
    cmake_parse_arguments(PARSE_ARGV 0 ARG "OWN_DISPLAY;OWN_NETWORK"
        "PROGRAM;WRAPPER;FILE;NAME;OUTPUT;TIMEOUT;LISTING_TIMEOUT;COST;LOCK;CMAKE;RESULT" "")
    foreach(_required PROGRAM WRAPPER FILE NAME OUTPUT)
        if(NOT DEFINED ARG_${_required} OR ARG_${_required} STREQUAL "")
            message(FATAL_ERROR "orvane_write_file_tests: ${_required} not given")
        endif()
    endforeach()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    if(NOT ARG_LISTING_TIMEOUT)
        set(ARG_LISTING_TIMEOUT 60)
    endif()
    if(NOT ARG_CMAKE)
        set(ARG_CMAKE "${CMAKE_COMMAND}")
    endif()
    set(_display "")
    if(ARG_OWN_DISPLAY)
        set(_display --own-display)
    endif()
    if(ARG_OWN_NETWORK)
        list(APPEND _display --own-network)
    endif()
    if(ARG_RESULT)
        set(${ARG_RESULT} FALSE PARENT_SCOPE)
    endif()

    if(NOT EXISTS "${ARG_PROGRAM}")
        _orvane_failing_entry(_script "${ARG_CMAKE}" "${ARG_NAME}/NOT_BUILT"
            "${ARG_PROGRAM} is not built, so the tests of ${ARG_FILE} cannot be listed")
        file(WRITE "${ARG_OUTPUT}" "${_script}")
        return()
    endif()

    # The listing needs no display of its own.
    execute_process(
        COMMAND "${ARG_WRAPPER}" --file "${ARG_FILE}" "${ARG_PROGRAM}" --gtest_list_tests
        TIMEOUT ${ARG_LISTING_TIMEOUT}
        OUTPUT_VARIABLE _listing
        ERROR_VARIABLE _listing
        RESULT_VARIABLE _rc)
    if(NOT _rc STREQUAL "0")
        string(LENGTH "${_listing}" _length)
        if(_length GREATER 4000)
            math(EXPR _from "${_length} - 4000")
            string(SUBSTRING "${_listing}" ${_from} -1 _listing)
            set(_listing "...${_listing}")
        endif()
        _orvane_failing_entry(_script "${ARG_CMAKE}" "${ARG_NAME}/LISTING_FAILED"
            "listing the tests of ${ARG_FILE} from ${ARG_PROGRAM} failed (${_rc}):\n${_listing}")
        file(WRITE "${ARG_OUTPUT}" "${_script}")
        return()
    endif()

    # Lines of the listing: "Suite." and "  Test", either followed by a
    # comment naming the type or value parameter. The comments go first (a
    # value may hold anything); what is left of a test line is a name, while
    # the program's own messages, which share the stream, fit neither form.
    string(REGEX REPLACE "  #[^\n]*" "" _names "${_listing}")
    string(REPLACE ";" "_" _names "${_names}")
    string(REPLACE "[" "_" _names "${_names}")
    string(REPLACE "]" "_" _names "${_names}")
    string(REPLACE "\\" "_" _names "${_names}")
    string(REPLACE "\n" ";" _names "${_names}")
    set(_suite "")
    set(_entries "")
    foreach(_line IN LISTS _names)
        if(_line MATCHES "^([A-Za-z0-9_/]+)\\.$")
            set(_suite "${CMAKE_MATCH_1}")
        elseif(NOT _suite STREQUAL "" AND _line MATCHES "^  ([A-Za-z0-9_/]+)$")
            # A suite instantiated twice under one name lists its tests
            # twice: one entry runs both.
            list(APPEND _entries "${_suite}.${CMAKE_MATCH_1}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES _entries)
    list(LENGTH _entries _count)
    if(_count EQUAL 0)
        _orvane_failing_entry(_script "${ARG_CMAKE}" "${ARG_NAME}/NO_TESTS"
            "${ARG_PROGRAM} lists no test of ${ARG_FILE}:\n${_listing}")
        file(WRITE "${ARG_OUTPUT}" "${_script}")
        return()
    endif()

    set(_cost "")
    if(NOT "${ARG_COST}" STREQUAL "")
        # Each entry is given its share of the file's time.
        _orvane_share(_share "${ARG_COST}" ${_count})
        set(_cost COST ${_share})
    endif()

    set(_lock "")
    if(NOT "${ARG_LOCK}" STREQUAL "")
        set(_lock RESOURCE_LOCK "${ARG_LOCK}")
    endif()

    set(_script "")
    foreach(_test IN LISTS _entries)
        set(_name "${ARG_NAME}/${_test}")
        _orvane_command(_add add_test "${_name}" "${ARG_WRAPPER}" ${_display}
            --file "${ARG_FILE}" "${ARG_PROGRAM}" "--gtest_filter=${_test}")
        set(_disabled "")
        if(_test MATCHES "(^|/|\\.)DISABLED_")
            set(_disabled DISABLED TRUE)
        endif()
        _orvane_command(_props set_tests_properties "${_name}" PROPERTIES
            TIMEOUT ${ARG_TIMEOUT} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" ${_disabled} ${_cost} ${_lock})
        string(APPEND _script "${_add}${_props}")
    endforeach()
    file(WRITE "${ARG_OUTPUT}" "${_script}")
    if(ARG_RESULT)
        set(${ARG_RESULT} TRUE PARENT_SCOPE)
    endif()
endfunction()
