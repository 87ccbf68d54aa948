# The installed tree and the package made of it (see kora_install_client in
# KoraHelpers.cmake for the layout).
#
#   cmake --build <build> --target lumo-package   (or scripts/package)
# lays the tree out in <build>/package/stage, packs it into
# <build>/package/payload.zip and builds <build>/package/Install, the
# installer with that archive's SHA-256 built in: it installs the
# payload.zip beside it and refuses any other. Nothing of this is built by
# the default build: packing is left to the command and the test that need
# it.
if(NOT (TARGET Lumo AND TARGET InstallCore AND TARGET LumoUpdate AND TARGET Remover
        AND TARGET kora_skin))
    return()
endif()

# The version the updater reads from bin/readme.txt.
set(KORA_CLIENT_VERSION "1.0.3.4" CACHE STRING "The installed client's version (four numbers)")
set(package_dir "${CMAKE_BINARY_DIR}/package")
configure_file("${CMAKE_SOURCE_DIR}/host/lumo/readme.txt.in" "${package_dir}/readme.txt" @ONLY)

kora_install_client(Lumo)
kora_install_root_program(LumoUpdate)
install(FILES "${CMAKE_SOURCE_DIR}/host/lumo/webapi.ini" "${CMAKE_SOURCE_DIR}/upgrader/update.ini"
              "${package_dir}/readme.txt"
    DESTINATION bin COMPONENT client)
install(DIRECTORY "${CMAKE_BINARY_DIR}/bin/skin" DESTINATION bin COMPONENT client)

set(stage "${package_dir}/stage")
set(payload "${package_dir}/payload.zip")
set(digest_header "${package_dir}/PayloadDigest.h")
get_property(installed GLOBAL PROPERTY KORA_INSTALLED_TARGETS)
add_custom_command(OUTPUT "${payload}" "${digest_header}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${stage}"
    COMMAND "${CMAKE_COMMAND}" --install "${CMAKE_BINARY_DIR}" --component client
            --prefix "${stage}"
    COMMAND "${CMAKE_COMMAND}" "-DSTAGE=${stage}" "-DPAYLOAD=${payload}"
            "-DHEADER=${digest_header}" -P "${CMAKE_SOURCE_DIR}/cmake/KoraPackPayload.cmake"
    DEPENDS ${installed} "${CMAKE_BINARY_DIR}/art/kora_skin.stamp"
            "${CMAKE_BINARY_DIR}/installer/lumo_product_icon.stamp"
            "${CMAKE_SOURCE_DIR}/host/lumo/webapi.ini" "${CMAKE_SOURCE_DIR}/upgrader/update.ini"
            "${package_dir}/readme.txt" "${CMAKE_SOURCE_DIR}/cmake/KoraPackPayload.cmake"
    COMMENT "Packing the installed tree into payload.zip"
    VERBATIM)

# The packaged installer stands alone: the window kit is linked in from its
# objects instead of being loaded from the build's libDuiLib.so (with the
# libraries it links, whose imported targets live in its folder's scope).
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
add_executable(InstallPackaged EXCLUDE_FROM_ALL
    "${CMAKE_SOURCE_DIR}/installer/src/main.cpp" "${digest_header}"
    $<TARGET_OBJECTS:InstallCore> $<TARGET_OBJECTS:DuiLib>)
kora_warnings(InstallPackaged)
kora_use_objects_of(InstallPackaged DuiLib)
target_include_directories(InstallPackaged PRIVATE
    $<TARGET_PROPERTY:InstallCore,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(InstallPackaged PRIVATE InstallerShared UiTranslations Qt5::Widgets)
target_compile_definitions(InstallPackaged PRIVATE
    INSTALL_PAYLOAD_DIGEST_HEADER="${digest_header}")
set_target_properties(InstallPackaged PROPERTIES
    OUTPUT_NAME Install RUNTIME_OUTPUT_DIRECTORY "${package_dir}" UNITY_BUILD OFF)
add_dependencies(InstallPackaged InstallCore)

add_custom_target(lumo-package DEPENDS InstallPackaged "${payload}")

# The package installed, run and removed under a real X server. Its program
# is built with the others; the package itself is made by the test that
# needs it (a set-up test), never by the default build.
if(KORA_BUILD_TESTS AND TARGET LumoGuiSupport
   AND (NOT KORA_TEST_PREFIXES OR "installer" IN_LIST KORA_TEST_PREFIXES))
    find_package(X11 REQUIRED)
    add_executable(installer_e2e_InstallPackageGuiTest
        "${CMAKE_SOURCE_DIR}/installer/tests/e2e/InstallPackageGuiTest.cpp")
    kora_warnings(installer_e2e_InstallPackageGuiTest)
    target_link_libraries(installer_e2e_InstallPackageGuiTest PRIVATE
        LumoGuiSupport TestSupportMain Qt5::Gui X11::X11)
    target_compile_definitions(installer_e2e_InstallPackageGuiTest PRIVATE
        KORA_PACKAGE_DIR="${package_dir}" KORA_BUILD_DIR="${CMAKE_BINARY_DIR}")
    add_test(NAME installer_package_build
        COMMAND "${CMAKE_COMMAND}" --build "${CMAKE_BINARY_DIR}" --target lumo-package)
    set_tests_properties(installer_package_build PROPERTIES
        FIXTURES_SETUP lumo_package LABELS "installer;gui-e2e" TIMEOUT 600)
    foreach(case IN ITEMS InstallsRunsAndRemovesThePackage
                          TheEndPageNamesTheUninstallerBelowTheWholePicture)
        add_test(NAME InstallPackageGuiTest.${case}
            COMMAND installer_e2e_InstallPackageGuiTest
                --gtest_filter=InstallPackageGuiTest.${case})
        set_tests_properties(InstallPackageGuiTest.${case} PROPERTIES
            FIXTURES_REQUIRED lumo_package LABELS "installer;gui-e2e" TIMEOUT 180
            ENVIRONMENT "${KORA_TEST_ENVIRONMENT}")
    endforeach()
endif()
