# The package of each system: a .deb for Debian and its kin, a .zip for
# Windows. Both carry the licence.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
  # Its files unpack into a folder of their own, named as the .zip is:
  # quelp-VERSION-windows-x86_64.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # Text for Windows users, with CR LF line ends: README.txt, a section for
  # each program in this order, and the licence.
  set(QUELP_WINDOWS_README_PARTS packaging/windows/README.txt packaging/windows/README-quelp-encode.txt)
  quelp_windows_text(${PROJECT_BINARY_DIR}/packaging/README.txt ${QUELP_WINDOWS_README_PARTS})
  quelp_windows_text(${PROJECT_BINARY_DIR}/packaging/LICENSE.txt LICENSE)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(CMAKE_CROSSCOMPILING)
    # A package for the CPU the build is for, in Debian's name for it (its
    # row of packaging/cpus, which the toolchain file read).
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUELP_DEBIAN_ARCH})
    # Its dependencies come from the cross compiler's libraries, whose
    # packages name those of that CPU ("libc6:arm64", or the cross
    # package's own name, "libgcc-s1-arm64-cross"): worked out when the
    # package is made, and named as that CPU's system names them.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    set(libraries /usr/${QUELP_CROSS_TRIPLE}/lib)
    string(CONCAT script "set(libraries ${libraries})\n" [[
set(work "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/cross-depends")
file(WRITE "${work}/debian/control" "")
execute_process(COMMAND dpkg-shlibdeps -O "-l${libraries}"
                        "$<TARGET_FILE:quelp>" "$<TARGET_FILE:quelp-encode>"
  WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "^shlibs:Depends=" "" found "${found}")
string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" "" found "${found}")
string(REPLACE "-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}-cross" "" found "${found}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${found}")
]])
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/packaging/cross-depends.cmake CONTENT "${script}")
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/cross-depends.cmake)
  endif()

  # The licence in Debian's machine-readable copyright format, made from
  # LICENSE so that the two always agree: its terms are the text after the
  # copyright line, each line indented and each blank line a lone ".".
  file(STRINGS LICENSE license_lines)
  set(QUELP_LICENSE_TERMS "")
  set(in_terms FALSE)
  foreach(line IN LISTS license_lines)
    if(line MATCHES "^Permission ")
      set(in_terms TRUE)
    endif()
    if(in_terms)
      if(line STREQUAL "")
        set(line ".")
      endif()
      string(APPEND QUELP_LICENSE_TERMS " ${line}\n")
    endif()
  endforeach()
  string(STRIP "${QUELP_LICENSE_TERMS}" QUELP_LICENSE_TERMS)
  set(QUELP_LICENSE_TERMS " ${QUELP_LICENSE_TERMS}")
  configure_file(packaging/debian/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)

  # The changelog, in Debian's format, is the release notes of NEWS.md.
  quelp_debian_changelog(${PROJECT_BINARY_DIR}/packaging/changelog "${CPACK_PACKAGE_CONTACT}")
  set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/packaging/changelog > ${changelog}
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
    COMMENT "Compressing the Debian changelog")
  add_custom_target(quelp_changelog ALL DEPENDS ${changelog})

  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # Lintian's overrides belong in the package alone, not in an install
  # under /usr/local: they go in a component of their own that only CPack
  # installs.
  install(FILES packaging/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME quelp
    COMPONENT debian EXCLUDE_FROM_ALL)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};quelp;ALL;/" "${PROJECT_BINARY_DIR};quelp;debian;/")
endif()

include(CPack)
