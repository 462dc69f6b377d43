# What the Windows build adds to each program and to the .zip.
enable_language(RC)

# The linker writes the time of the link into each program's header unless
# told not to: without it, two builds of the same sources give the same
# bytes.
add_link_options(LINKER:--no-insert-timestamp)

# Gives `target` a VERSIONINFO resource with the project's version, which
# Explorer shows under the file's properties.
function(quelp_add_version_resource target description)
  set(QUELP_RC_PROGRAM ${target})
  set(QUELP_RC_DESCRIPTION "${description}")
  set(resource ${PROJECT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/src/platform/win32_version.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()

# Writes `source` to `destination` with CR LF line ends, as Notepad and the
# other Windows tools expect text.
function(quelp_windows_text destination)
  set(text "")
  foreach(source IN LISTS ARGN)
    file(READ ${source} part)
    string(APPEND text "${part}")
  endforeach()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${destination}.new "${text}")
  file(COPY_FILE ${destination}.new ${destination} ONLY_IF_DIFFERENT)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
endfunction()
