# Install rules, one call per program.
include(GNUInstallDirs)

# The folders an install makes are rwxr-xr-x whatever the umask, so that
# the packages, which record them, come out the same from any shell.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Installs the program `target` and, on Unix-like systems, its manual page
# made from `manual`: the project's version filled in for @PROJECT_VERSION@,
# then compressed as Debian packages want it (gzip -9n: no name, no time).
function(quelp_install_program target manual)
  if(WIN32)
    install(TARGETS ${target} RUNTIME DESTINATION .)
    return()
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  get_filename_component(page ${manual} NAME)
  string(REGEX REPLACE "\\.in$" "" page ${page})
  set(plain ${PROJECT_BINARY_DIR}/man/${page})
  configure_file(${manual} ${plain} @ONLY)
  add_custom_command(OUTPUT ${plain}.gz
    COMMAND gzip -9n -c ${plain} > ${plain}.gz
    DEPENDS ${plain}
    COMMENT "Compressing the manual page ${page}")
  add_custom_target(${target}_manual ALL DEPENDS ${plain}.gz)
  string(REGEX REPLACE "^.*\\." "" section ${page})
  install(FILES ${plain}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# The browser page, where a build of it is named (the web preset makes one:
# build/web/page/quelp.html): beside the programs in the .zip, in the share
# folder on Unix-like systems.
set(QUELP_PAGE "" CACHE FILEPATH "A built quelp.html to install with the programs")
if(QUELP_PAGE)
  if(WIN32)
    install(FILES ${QUELP_PAGE} DESTINATION .)
  else()
    install(FILES ${QUELP_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/quelp)
  endif()
endif()
