# What `cmake --install` puts under the prefix (GNU layout):
#   velta_install_program(target)   a program in bin/, finding the installed libraries (and
#                                    the converter add-in it loads by name) in the program's
#                                    own library folder lib/velta through a RUNPATH relative to
#                                    itself
#   velta_install_library(target PACKAGE name HEADERS dir [VERSIONED])
#                                    a library that is a deliverable of its own: the library in
#                                    lib/velta, its public headers, and a CMake package file
#                                    (<name>Config.cmake with its version file) so another
#                                    program can find_package(<name>) and link velta::<target>;
#                                    VERSIONED gives it the version and the soname of the
#                                    program's major version (an add-in loaded by its plain
#                                    file name has neither)
# Nothing installed names the build tree: the build's RUNPATH entries are replaced by the
# installed ones, and the package files name only paths under the prefix.
#
# The libraries are the program's own: they live in lib/velta (lib/<multiarch>/velta under /usr),
# outside the dynamic loader's search, so no other package's library of the same name meets
# them and their interface may change with the program. What another program's build needs (the
# headers, the .so links, the CMake package files) is the install component Development, which
# the Debian package leaves out; everything else is Runtime.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME Runtime)
set(VELTA_INSTALL_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/velta")

# From bin/ to the program's library folder (lib/velta, or lib/<multiarch>/velta under /usr on
# Debian), as the installed program's RUNPATH names it.
file(RELATIVE_PATH VELTA_BIN_TO_LIB "/${CMAKE_INSTALL_BINDIR}" "/${VELTA_INSTALL_PRIVATE_LIBDIR}")
set(VELTA_CMAKE_PACKAGES_DIR "${CMAKE_INSTALL_LIBDIR}/cmake")

function(velta_install_program target)
  # DT_RUNPATH rather than DT_RPATH: LD_LIBRARY_PATH may still point a program elsewhere.
  target_link_options(${target} PRIVATE "LINKER:--enable-new-dtags")
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${VELTA_BIN_TO_LIB}")
  install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime)
endfunction()

function(velta_install_library target)
  cmake_parse_arguments(L "VERSIONED" "PACKAGE;HEADERS" "" ${ARGN})
  if(L_VERSIONED)
    set_target_properties(${target} PROPERTIES VERSION "${PROJECT_VERSION}"
                                               SOVERSION "${PROJECT_VERSION_MAJOR}")
  endif()
  # A library linking another of ours finds it beside itself.
  target_link_options(${target} PRIVATE "LINKER:--enable-new-dtags")
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} EXPORT ${L_PACKAGE}Targets
          LIBRARY DESTINATION "${VELTA_INSTALL_PRIVATE_LIBDIR}" COMPONENT Runtime
                  NAMELINK_COMPONENT Development
          INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
  # The test seam serves the program's own test hooks, no other program.
  install(DIRECTORY "${L_HEADERS}/" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
          COMPONENT Development FILES_MATCHING PATTERN "*.h" PATTERN "TestSeam.h" EXCLUDE)
  set(dir "${VELTA_CMAKE_PACKAGES_DIR}/${L_PACKAGE}")
  install(EXPORT ${L_PACKAGE}Targets NAMESPACE velta:: DESTINATION "${dir}"
          COMPONENT Development)
  set(config "${PROJECT_BINARY_DIR}/cmake-packages/${L_PACKAGE}Config.cmake")
  set(VELTA_PACKAGE "${L_PACKAGE}")
  configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/PackageConfig.cmake.in" "${config}"
                                INSTALL_DESTINATION "${dir}")
  write_basic_package_version_file(
    "${PROJECT_BINARY_DIR}/cmake-packages/${L_PACKAGE}ConfigVersion.cmake"
    VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMajorVersion)
  install(FILES "${config}" "${PROJECT_BINARY_DIR}/cmake-packages/${L_PACKAGE}ConfigVersion.cmake"
          DESTINATION "${dir}" COMPONENT Development)
endfunction()
