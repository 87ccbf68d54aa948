# Pictures rendered at build time from the SVG sources under art/ by kora-artc.
# Only pictures whose sources changed are rendered again.

set(KORA_ART_ROOT "${CMAKE_SOURCE_DIR}/art")

# kora-artc is a Qt program: run without a runtime folder, Qt would make
# "/tmp/runtime-<user>" for it. It gets the build's own, as the tests do.
set(KORA_ARTC_ENV "${CMAKE_COMMAND}" -E env "XDG_RUNTIME_DIR=${KORA_TEST_RUNTIME_DIR}")

# kora_artwork(<Target> <manifest>...)
# Renders the pictures the manifests name (paths relative to the calling
# folder) and builds them into <Target> as resources under exactly those
# names (":/Hall/but_min"). They are registered when the application object
# is created, after the resources compiled into a program, so that a test's
# stand-in pictures of the same names take precedence.
function(kora_artwork target)
    if(NOT TARGET ${target} OR NOT TARGET kora-artc)
        return()
    endif()
    set(manifests ${ARGN})
    list(TRANSFORM manifests PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_art")
    set(qrc "${out}/${target}_art.qrc")
    set(rccfile "${CMAKE_CURRENT_BINARY_DIR}/${target}_art.rcc")
    set(cpp "${CMAKE_CURRENT_BINARY_DIR}/${target}_art.cpp")
    set(dep "${CMAKE_CURRENT_BINARY_DIR}/${target}_art.d")
    get_target_property(rcc Qt5::rcc IMPORTED_LOCATION)
    add_custom_command(OUTPUT "${cpp}"
        COMMAND ${KORA_ARTC_ENV} $<TARGET_FILE:kora-artc> --root "${KORA_ART_ROOT}" --out "${out}" --qrc "${qrc}"
            --depfile "${dep}" --deptarget "${cpp}" ${manifests}
        COMMAND "${rcc}" --binary --output "${rccfile}" "${qrc}"
        COMMAND ${KORA_ARTC_ENV} $<TARGET_FILE:kora-artc> --embed "${rccfile}" --cpp "${cpp}"
        DEPENDS kora-artc ${manifests}
        DEPFILE "${dep}"
        COMMENT "Rendering the pictures of ${target}"
        VERBATIM)
    set_source_files_properties("${cpp}" PROPERTIES SKIP_AUTOGEN ON)
    target_sources(${target} PRIVATE "${cpp}")
endfunction()

# kora_artwork_folder(<custom target> <folder> <manifest>...)
# Renders the pictures the manifests name as files under <folder>.
function(kora_artwork_folder name folder)
    if(NOT TARGET kora-artc)
        return()
    endif()
    set(manifests ${ARGN})
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${name}.stamp")
    set(dep "${CMAKE_CURRENT_BINARY_DIR}/${name}.d")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${KORA_ARTC_ENV} $<TARGET_FILE:kora-artc> --root "${KORA_ART_ROOT}" --out "${folder}"
            --depfile "${dep}" --deptarget "${stamp}" ${manifests}
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS kora-artc ${manifests}
        DEPFILE "${dep}"
        COMMENT "Rendering ${folder}"
        VERBATIM)
    add_custom_target(${name} ALL DEPENDS "${stamp}")
endfunction()
