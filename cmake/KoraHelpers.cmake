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

# Precompiled headers. Each kind of target (Qt library, Qt test program,
# plain test program, protobuf code) shares one precompiled header built by a
# small donor target, so that the heavy Qt, GoogleTest and protobuf headers
# are parsed once per build instead of once per file. GCC checks that a
# precompiled header fits the file it is used for and reads the plain headers
# when it does not, so a mismatch costs time, never correctness.
# Measured with GCC 12 and debug info (RelWithDebInfo): a precompiled Qt header
# is 130 to 230 MB, and mapping it costs each file about as much as parsing
# the headers saves (test programs got slower), so it is off by default.
option(KORA_PCH "Precompiled headers for the Qt- and protobuf-heavy targets" OFF)
set(KORA_PCH_DIR "${CMAKE_CURRENT_LIST_DIR}/pch")
if(KORA_PCH AND CCACHE_PROGRAM)
    # ccache serves files built with a precompiled header only with these
    # sloppiness settings (the header is passed with -include).
    set(CMAKE_CXX_COMPILER_LAUNCHER env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "${CCACHE_PROGRAM}")
endif()

# kora_pch(<target> <QT_CORE|QT|QT_TEST|TEST|PROTO>)
#   QT_CORE  Qt Core without widgets    QT       Qt widgets
#   QT_TEST  Qt test programs           TEST     test programs without Qt
#   PROTO    protobuf and POCO code
function(kora_pch target kind)
    if(NOT KORA_PCH)
        return()
    endif()
    set(donor KoraPch${kind})
    if(NOT TARGET ${donor})
        set(source "${CMAKE_BINARY_DIR}/kora_pch/${donor}.cpp")
        if(NOT EXISTS "${source}")
            file(WRITE "${source}" "// Builds the shared precompiled header.\n")
        endif()
        # The Qt module macros (QT_GUI_LIB, ...) that the headers test must
        # be the same in the donor and its users: one donor per module set.
        if(kind STREQUAL "QT_CORE")
            add_library(${donor} OBJECT "${source}")
            target_link_libraries(${donor} PRIVATE Qt5::Core)
            set(header KoraQtCorePch.h)
        elseif(kind STREQUAL "QT")
            add_library(${donor} OBJECT "${source}")
            target_link_libraries(${donor} PRIVATE Qt5::Widgets)
            set(header KoraQtPch.h)
        elseif(kind STREQUAL "QT_TEST")
            add_library(${donor} OBJECT "${source}")
            target_link_libraries(${donor} PRIVATE Qt5::Widgets Qt5::Network Qt5::Test
                                                   GTest::gtest GTest::gmock)
            set(header KoraQtTestPch.h)
        elseif(kind STREQUAL "TEST")
            add_library(${donor} OBJECT "${source}")
            target_link_libraries(${donor} PRIVATE GTest::gtest GTest::gmock protobuf::libprotobuf)
            set(header KoraTestPch.h)
        elseif(kind STREQUAL "PROTO")
            add_library(${donor} OBJECT "${source}")
            target_link_libraries(${donor} PRIVATE protobuf::libprotobuf Poco::Net Poco::Foundation)
            set(header KoraProtoPch.h)
        else()
            message(FATAL_ERROR "kora_pch: unknown kind ${kind}")
        endif()
        # Executables and libraries alike are position independent (-fPIC
        # from Qt, CMAKE_POSITION_INDEPENDENT_CODE), as the donor is; the
        # warning set matters too (-Wpedantic changes predefined macros).
        kora_warnings(${donor})
        target_precompile_headers(${donor} PRIVATE
            "$<$<COMPILE_LANGUAGE:CXX>:${KORA_PCH_DIR}/${header}>")
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

# Our own code compiles with the full warning set; generated code does not.
function(kora_warnings target)
    target_compile_options(${target} PRIVATE ${KORA_WARNINGS})
endfunction()

# kora_use_objects_of(<target> <libs...>)
# Gives <target> what it needs to be linked with the object files of the
# shared libraries <libs> instead of with the libraries themselves: their
# public headers and everything they link. The libraries keep their internal
# classes hidden; a test built from their objects still reaches them, and the
# objects are compiled once, for the library.
function(kora_use_objects_of target)
    foreach(lib IN LISTS ARGN)
        target_include_directories(${target} PRIVATE
            $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
        target_link_libraries(${target} PRIVATE $<TARGET_PROPERTY:${lib},LINK_LIBRARIES>)
        # The library's generated headers (forms, moc) exist before the
        # target's own sources compile.
        add_dependencies(${target} ${lib})
    endforeach()
endfunction()

# Test programs built from a library's object files carry all of its debug
# information; LLVM's linker, where present, links such a program in a fifth
# of the GNU linker's time (3 s against 15 s for a data-library test), faster
# than the GNU linker linked it against the shared library before.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" KORA_HAVE_LLD)

# The GStreamer plugin registry the tests share. The tests give each case a
# home folder of its own, and GStreamer keeps its registry under the home
# folder: without a shared one every test process that starts the media engine
# scanned all plugins again in a child process (about a second each).
set(KORA_TEST_GST_REGISTRY "${CMAKE_BINARY_DIR}/gstreamer-registry.bin")

# The runtime folder of the tests, in the build folder. Without one, Qt makes
# "/tmp/runtime-<user>", and the sound library that the volume controls use
# links a folder of its own under /tmp from the user's home
# (~/.config/pulse) and writes its cookie there: the tests touched the home
# of whoever ran them. The cookie of the tests' sound clients lives beside
# it. (The tests that start a sound server give it folders of its own.)
set(KORA_TEST_RUNTIME_DIR "${CMAKE_BINARY_DIR}/test-runtime")
file(MAKE_DIRECTORY "${KORA_TEST_RUNTIME_DIR}")
file(CHMOD "${KORA_TEST_RUNTIME_DIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(KORA_TEST_ENVIRONMENT
    "GST_REGISTRY=${KORA_TEST_GST_REGISTRY}"
    "XDG_RUNTIME_DIR=${KORA_TEST_RUNTIME_DIR}"
    "PULSE_COOKIE=${KORA_TEST_RUNTIME_DIR}/pulse-cookie")

# The sanitizer trees run a test program's cases in one process per test
# file instead of one per case: a process under a sanitizer starts slowly,
# and one per case cost those runs more time than the cases themselves.
option(KORA_TEST_WHOLE_PROGRAMS "One test per test file instead of one per case" OFF)

# The GoogleTest filter of the cases a test file defines: every suite named
# in a TEST, TEST_F, TEST_P or TYPED_TEST of the file (a parameterised suite's
# cases are named <instantiation>/<suite>.<case>/<parameter>).
function(_kora_gtest_filter file outvar)
    file(STRINGS "${file}" lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
    set(suites "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[A-Z_]+\\( *([A-Za-z0-9_]+)")
            list(APPEND suites ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    set(patterns "")
    foreach(suite IN LISTS suites)
        list(APPEND patterns "${suite}.*" "*/${suite}.*" "${suite}/*")
    endforeach()
    list(JOIN patterns ":" filter)
    set(${outvar} "${filter}" PARENT_SCOPE)
endfunction()

# kora_discover_tests(<target> LABELS <labels...> [TIMEOUT <s>] [QPA]
#                     [ENVIRONMENT <vars...>] [FILES <test files...>])
# Registers every test case of the test program <target> with CTest, with
# these labels, the shared GStreamer registry and, with QPA, the Qt platform
# of the tests (without it the program chooses: the graphical tests start
# their own X server). With KORA_TEST_WHOLE_PROGRAMS each of FILES is one
# test, named <target>_<file name>, running that file's cases (without
# FILES: the program is one test), named <prefix>_<file name> for a program
# <prefix>_tests.
function(kora_discover_tests target)
    cmake_parse_arguments(ARG "QPA" "TIMEOUT" "LABELS;ENVIRONMENT;FILES" ${ARGN})
    set(environment ${KORA_TEST_ENVIRONMENT} ${ARG_ENVIRONMENT})
    if(ARG_QPA)
        list(APPEND environment "QT_QPA_PLATFORM=${KORA_TEST_QPA}")
    endif()
    if(KORA_TEST_WHOLE_PROGRAMS)
        set(tests "")
        if(ARG_FILES)
            foreach(file IN LISTS ARG_FILES)
                get_filename_component(name ${file} NAME_WE)
                _kora_gtest_filter(${file} filter)
                # <prefix>_<file name>, as the program of a file of its own
                # is named.
                string(REGEX REPLACE "_tests$" "" test ${target})
                if(NOT test MATCHES "_${name}$")
                    set(test ${test}_${name})
                endif()
                if(filter)
                    add_test(NAME ${test}
                        COMMAND ${target} "--gtest_filter=${filter}"
                        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
                    list(APPEND tests ${test})
                endif()
            endforeach()
        else()
            add_test(NAME ${target} COMMAND ${target}
                WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
            set(tests ${target})
        endif()
        foreach(test IN LISTS tests)
            set_tests_properties(${test} PROPERTIES
                LABELS "${ARG_LABELS}" ENVIRONMENT "${environment}")
            if(ARG_TIMEOUT)
                set_tests_properties(${test} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
            endif()
        endforeach()
        return()
    endif()
    set(timeout "")
    if(ARG_TIMEOUT)
        set(timeout PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
    gtest_discover_tests(${target}
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        DISCOVERY_TIMEOUT 60
        ${timeout})
    # Lists are set after discovery: a list value passed through its
    # PROPERTIES is split and keeps only its first element.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake")
    file(WRITE "${script}"
        "foreach(test IN LISTS ${target}_TESTS)\n"
        "  set_tests_properties(\"\${test}\" PROPERTIES\n"
        "      LABELS \"${ARG_LABELS}\" ENVIRONMENT \"${environment}\")\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# kora_test_program_of(<prefix> <test file name> <outvar>)
# The test program that kora_add_gtests builds a folder's test file into:
# <prefix>_<name> for a slow or media test file or one named in OWN_PROGRAM
# (see kora_add_gtests),
# <prefix>_tests for the others.
function(kora_test_program_of prefix name outvar)
    get_property(own GLOBAL PROPERTY KORA_OWN_TEST_PROGRAMS)
    if(name MATCHES "SlowTest$" OR name MATCHES "(Media|Sound)ServerTest$"
       OR "${prefix}_${name}" IN_LIST own)
        set(${outvar} ${prefix}_${name} PARENT_SCOPE)
    elseif(name MATCHES "ThreadedTest$")
        set(${outvar} ${prefix}_threaded_tests PARENT_SCOPE)
    else()
        set(${outvar} ${prefix}_tests PARENT_SCOPE)
    endif()
endfunction()

# kora_add_gtests(<prefix> LIBS <libs...> [OBJECTS_OF <libs...>] [LABELS <labels...>] [QT]
#                 [OWN_PROGRAM <test file names...>])
# Builds the tests/*Test.cpp files of the calling folder into one test program,
# <prefix>_tests, compiled in unity batches (the headers every test file reads
# are read once per batch: most of a test file's compile time). Each case
# still runs as a test of its own, in a process of its own. Files of tests that
# wait through real periods (keep-alives, reconnects; *SlowTest.cpp, label
# "slow") or that move real pictures and sound through a media server, or
# talk to a sound server, that they start (*MediaServerTest.cpp,
# *SoundServerTest.cpp, label "media") keep a program of their own,
# <prefix>_<file name>, so that those labels can be left out; so do the files
# named in OWN_PROGRAM (without .cpp): files that change what the whole
# process holds for the other files' tests. QT selects the
# main that runs the tests inside a Qt application (offscreen platform).
# OBJECTS_OF builds the programs from those shared libraries' object files
# (kora_use_objects_of): a test program never also links such a library, nor
# another library that links it, or the process would hold two copies of it.
# The programs made are in <prefix>_TEST_PROGRAMS (in the caller's scope).
# Files of tests that run a library's threads against each other
# (*ThreadedTest.cpp, label "threads") make one program per folder,
# <prefix>_threaded_tests, so that the ThreadSanitizer job can build and run
# them alone.
# The sanitizer trees build only the tests they run: when set, only the tests
# of these prefixes (a list) are built, and with KORA_TEST_ONLY_LABELS only the
# programs that carry one of those labels.
set(KORA_TEST_PREFIXES "" CACHE STRING "Build only the tests of these prefixes (empty: all)")
set(KORA_TEST_ONLY_LABELS "" CACHE STRING
    "Build only the test programs with one of these labels (empty: all)")

function(kora_add_gtests prefix)
    if(NOT KORA_BUILD_TESTS)
        return()
    endif()
    if(KORA_TEST_PREFIXES AND NOT prefix IN_LIST KORA_TEST_PREFIXES)
        return()
    endif()
    cmake_parse_arguments(ARG "QT" "" "LIBS;LABELS;SOURCES;OBJECTS_OF;OWN_PROGRAM" ${ARGN})
    foreach(name IN LISTS ARG_OWN_PROGRAM)
        set_property(GLOBAL APPEND PROPERTY KORA_OWN_TEST_PROGRAMS ${prefix}_${name})
    endforeach()
    set(objects "")
    foreach(lib IN LISTS ARG_OBJECTS_OF)
        list(APPEND objects $<TARGET_OBJECTS:${lib}>)
    endforeach()
    file(GLOB test_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp")
    set(programs "")
    foreach(file IN LISTS test_files)
        get_filename_component(name ${file} NAME_WE)
        kora_test_program_of(${prefix} ${name} target)
        if(NOT target IN_LIST programs)
            list(APPEND programs ${target})
            set(${target}_files "")
            set(${target}_labels ${prefix} ${ARG_LABELS})
        endif()
        list(APPEND ${target}_files ${file})
        if(name MATCHES "SlowTest$")
            list(APPEND ${target}_labels slow)
        elseif(name MATCHES "(Media|Sound)ServerTest$")
            list(APPEND ${target}_labels media)
        elseif(name MATCHES "ThreadedTest$" AND NOT threads IN_LIST ${target}_labels)
            list(APPEND ${target}_labels threads)
        endif()
    endforeach()
    foreach(target IN LISTS programs)
        if(KORA_TEST_ONLY_LABELS)
            set(wanted OFF)
            foreach(label IN LISTS ${target}_labels)
                if(label IN_LIST KORA_TEST_ONLY_LABELS)
                    set(wanted ON)
                endif()
            endforeach()
            if(NOT wanted)
                continue()
            endif()
        endif()
        add_executable(${target} ${${target}_files} ${ARG_SOURCES} ${objects})
        kora_warnings(${target})
        # A test file keeps its fixtures in an unnamed namespace, and the
        # cases derived from them have external linkage. In a unity batch each
        # test file is included once into the batch's source, so GCC takes it
        # for a header and warns about a linkage clash that cannot happen.
        if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
        kora_use_objects_of(${target} ${ARG_OBJECTS_OF})
        if(KORA_HAVE_LLD)
            target_link_options(${target} PRIVATE -fuse-ld=lld)
        endif()
        if(ARG_QT)
            kora_pch(${target} QT_TEST)
        else()
            kora_pch(${target} TEST)
        endif()
        target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
        if(ARG_QT)
            target_link_libraries(${target} PRIVATE ${ARG_LIBS} TestSupportQtMain)
        else()
            target_link_libraries(${target} PRIVATE ${ARG_LIBS} TestSupportMain)
        endif()
        kora_discover_tests(${target} LABELS ${${target}_labels} QPA FILES ${${target}_files})
    endforeach()
    set(${prefix}_TEST_PROGRAMS ${programs} PARENT_SCOPE)
endfunction()

# Only the symbols that the library's export macro marks leave a shared
# library; inline members and template instances stay inside it as well.
function(kora_hidden_visibility target)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# kora_qt_library(<Target>
#     [LINKS_PUBLIC <libs...>] [LINKS_PRIVATE <libs...>]
#     [DEFINE <macro>] [WEBKIT] [PLAIN] [UI_SEARCH_PATHS <dirs...>]
#     [TEST_PREFIX <prefix>] [TEST_LIBS <libs...>] [TEST_SOURCES <files...>]
#     [TEST_OBJECTS_OF <libs...>] [TEST_DATAHUB] [TEST_MOC] [TEST_PRIVATE]
#     [TEST_OWN_PROGRAM <test file names...>])
# The shape every user-interface library of the project shares: a shared
# library from src/ (sub-folders, forms and resources included) and the public
# headers in include/ (sub-folders included), with moc, uic and rcc on, the
# full warning set and the export macro <DEFINE> (default <TARGET>_BUILDING)
# defined while it builds.
# Only what the export macro marks leaves the library: one process loads all
# of them, and two libraries that both exported an internal class of the same
# name would bind each other's code (the export check among the tests fails
# when that happens).
# Its tests are the folder's tests/*Test.cpp, one program each, named
# <TEST_PREFIX>_<File> (default prefix: the target's name in lower case),
# built from the library's own objects (so that they reach its internal
# classes, see kora_add_gtests) with the library's link dependencies and
# TEST_LIBS, and run inside a Qt application.
#   WEBKIT        the library uses the Qt web view (finds WebKit, WebKitWidgets)
#   PLAIN         no Qt code generators; tests run with the plain main
#   TEST_OBJECTS_OF  tests are also built from these libraries' objects (to
#                 reach another library's internal classes)
#   TEST_DATAHUB  tests also link DataHubTestSupport when it is built
#   TEST_MOC      test files declare QObject classes of their own
#   TEST_PRIVATE  tests reach the library's internal classes and forms through
#                 src/ (implies TEST_MOC)
#   TEST_SOURCES  compiled once into an object library that every test
#                 program links; a .qrc turns rcc on
#   TEST_OWN_PROGRAM  test files (without .cpp) built into a program of their
#                 own (see OWN_PROGRAM of kora_add_gtests)
# A folder without sources yet defines nothing.
function(kora_qt_library target)
    set(lists LINKS_PUBLIC LINKS_PRIVATE UI_SEARCH_PATHS
        TEST_LIBS TEST_SOURCES TEST_OBJECTS_OF TEST_OWN_PROGRAM)
    cmake_parse_arguments(ARG "WEBKIT;PLAIN;TEST_DATAHUB;TEST_MOC;TEST_PRIVATE"
        "DEFINE;TEST_PREFIX" "${lists}" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        src/*.cpp src/*.h src/*.ui src/*.qrc include/*.h)
    if(NOT sources)
        return()
    endif()
    if(ARG_WEBKIT)
        find_package(Qt5 COMPONENTS WebKit WebKitWidgets REQUIRED)
    endif()
    add_library(${target} SHARED ${sources})
    if(NOT ARG_PLAIN)
        set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    endif()
    if(ARG_UI_SEARCH_PATHS)
        list(TRANSFORM ARG_UI_SEARCH_PATHS PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
        set_target_properties(${target} PROPERTIES AUTOUIC_SEARCH_PATHS "${ARG_UI_SEARCH_PATHS}")
    endif()
    kora_hidden_visibility(${target})
    kora_warnings(${target})
    if(NOT ARG_PLAIN)
        kora_pch(${target} QT)
    endif()
    if(NOT ARG_DEFINE)
        string(TOUPPER "${target}_BUILDING" ARG_DEFINE)
    endif()
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINE})
    target_include_directories(${target} PUBLIC include PRIVATE src)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS_PUBLIC} PRIVATE ${ARG_LINKS_PRIVATE})

    if(NOT KORA_BUILD_TESTS)
        return()
    endif()
    if(NOT ARG_TEST_PREFIX)
        string(TOLOWER "${target}" ARG_TEST_PREFIX)
    endif()
    set(test_libs ${ARG_TEST_LIBS})
    if(ARG_TEST_DATAHUB AND TARGET DataHubTestSupport)
        list(APPEND test_libs DataHubTestSupport DataHub)
    endif()
    set(qt_main QT)
    if(ARG_PLAIN)
        set(qt_main "")
    endif()
    # Sources shared by the test programs (fixtures, test pictures) are
    # compiled once, into an object library whose objects every test program
    # links, instead of once per test program.
    if(ARG_TEST_SOURCES AND KORA_BUILD_TESTS
       AND (NOT KORA_TEST_PREFIXES OR ARG_TEST_PREFIX IN_LIST KORA_TEST_PREFIXES))
        set(shared ${ARG_TEST_PREFIX}_TestSources)
        add_library(${shared} OBJECT ${ARG_TEST_SOURCES})
        kora_warnings(${shared})
        set_target_properties(${shared} PROPERTIES AUTOMOC ON AUTORCC ON)
        target_include_directories(${shared} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
        if(ARG_TEST_PRIVATE)
            target_include_directories(${shared} PRIVATE src
                "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/include")
        endif()
        kora_use_objects_of(${shared} ${target} ${ARG_TEST_OBJECTS_OF})
        target_link_libraries(${shared} PUBLIC ${test_libs} TestSupportQt)
        list(APPEND test_libs ${shared})
    endif()
    kora_add_gtests(${ARG_TEST_PREFIX} LIBS ${test_libs} OBJECTS_OF ${target} ${ARG_TEST_OBJECTS_OF}
        OWN_PROGRAM ${ARG_TEST_OWN_PROGRAM} ${qt_main})
    foreach(test IN LISTS ${ARG_TEST_PREFIX}_TEST_PROGRAMS)
        if(ARG_TEST_PRIVATE)
            target_include_directories(${test} PRIVATE src
                "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/include")
        endif()
        if(ARG_TEST_MOC OR ARG_TEST_PRIVATE)
            set_target_properties(${test} PROPERTIES AUTOMOC ON)
        endif()
    endforeach()
    set(${ARG_TEST_PREFIX}_TEST_PROGRAMS ${${ARG_TEST_PREFIX}_TEST_PROGRAMS} PARENT_SCOPE)
endfunction()

# The installed tree (cmake --install <build> --component client), the tree
# the installer carries as its payload and the update program expects:
#   <folder>/LumoUpdate, <folder>/Remover      the update program, the uninstaller
#   <folder>/bin/Lumo and its libraries        the client, run in bin/
#   <folder>/bin/webapi.ini, update.ini, readme.txt, skin/
# Every installed binary finds its libraries relative to itself (run paths
# $ORIGIN in bin/, $ORIGIN/bin in the folder), so the tree works wherever it
# is unpacked; binaries in the build tree keep their build run paths.
set(CMAKE_INSTALL_RPATH "$ORIGIN")

# kora_install_root_program(<target>): a program of the installation folder.
function(kora_install_root_program target)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/bin")
    install(TARGETS ${target} RUNTIME DESTINATION . COMPONENT client)
    set_property(GLOBAL APPEND PROPERTY KORA_INSTALLED_TARGETS ${target})
endfunction()

# The project's shared libraries that <target> links, directly or through
# other targets (static libraries included), into <outvar>.
function(_kora_shared_libraries_of target outvar)
    set(seen "")
    set(queue ${target})
    set(shared "")
    while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(imported ${current} IMPORTED)
        if(imported)
            continue()
        endif()
        get_target_property(type ${current} TYPE)
        if(type STREQUAL "SHARED_LIBRARY")
            list(APPEND shared ${current})
        endif()
        set(links "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            # Static libraries name their dependencies as $<LINK_ONLY:...>.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(TARGET ${link})
                list(APPEND queue ${link})
            endif()
        endforeach()
    endwhile()
    set(${outvar} ${shared} PARENT_SCOPE)
endfunction()

# kora_install_client(<program>): the client program in bin/ with every
# shared library of the project it loads.
function(kora_install_client program)
    _kora_shared_libraries_of(${program} libraries)
    install(TARGETS ${program} ${libraries}
        RUNTIME DESTINATION bin COMPONENT client
        LIBRARY DESTINATION bin COMPONENT client)
    set_property(GLOBAL APPEND PROPERTY KORA_INSTALLED_TARGETS ${program} ${libraries})
endfunction()
