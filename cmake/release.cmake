# The release preset (cmake --workflow --preset release): its build runs
# packaging/release, which makes every file of the release in
# quelp-VERSION/ here, and its tests check what it made.
add_custom_target(release ALL
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/release ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
  USES_TERMINAL VERBATIM)

enable_testing()
foreach(check files versions packages zip source)
  add_test(NAME release_${check}
    COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-release ${check} ${PROJECT_BINARY_DIR}/quelp-${PROJECT_VERSION} ${PROJECT_VERSION})
  set_tests_properties(release_${check} PROPERTIES TIMEOUT 600)
endforeach()
