# Shared build rules for every target of the project.

set(KORA_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual)

if(KORA_SANITIZE)
    add_compile_options(-fsanitize=${KORA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${KORA_SANITIZE})
endif()

# The Qt platform plugin the tests run on. The sanitizer builds use "minimal":
# the offscreen plugin keeps a few objects alive at exit that LeakSanitizer
# would report against every test program.
set(KORA_TEST_QPA "offscreen" CACHE STRING "QT_QPA_PLATFORM for the tests")

# Our own code compiles with the full warning set; generated code does not.
function(kora_warnings target)
    target_compile_options(${target} PRIVATE ${KORA_WARNINGS})
endfunction()

# kora_add_gtests(<prefix> LIBS <libs...> [LABELS <labels...>] [QT])
# Builds one test program per tests/*Test.cpp file of the calling folder, so
# that a test file is compiled and linked on its own and a broken file never
# hides the results of the others. QT selects the main that runs the tests
# inside a Qt application (offscreen platform).
function(kora_add_gtests prefix)
    if(NOT KORA_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "QT" "" "LIBS;LABELS;SOURCES" ${ARGN})
    file(GLOB test_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp")
    foreach(file IN LISTS test_files)
        get_filename_component(name ${file} NAME_WE)
        set(target ${prefix}_${name})
        add_executable(${target} ${file} ${ARG_SOURCES})
        kora_warnings(${target})
        target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
        if(ARG_QT)
            target_link_libraries(${target} PRIVATE ${ARG_LIBS} TestSupportQtMain)
        else()
            target_link_libraries(${target} PRIVATE ${ARG_LIBS} TestSupportMain)
        endif()
        set(props ENVIRONMENT "QT_QPA_PLATFORM=${KORA_TEST_QPA}")
        set(labels ${prefix} ${ARG_LABELS})
        # Tests that wait through real periods (keep-alives, reconnects) live
        # in files named *SlowTest.cpp and carry the label "slow".
        if(name MATCHES "SlowTest$")
            list(APPEND labels slow)
        endif()
        gtest_discover_tests(${target}
            WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
            DISCOVERY_TIMEOUT 60
            PROPERTIES ${props})
        # Labels are set after discovery: a list value passed through
        # PROPERTIES is split and keeps only its first label.
        set(label_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
        file(WRITE "${label_script}"
            "foreach(test IN LISTS ${target}_TESTS)\n"
            "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\")\n"
            "endforeach()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_script}")
    endforeach()
endfunction()
