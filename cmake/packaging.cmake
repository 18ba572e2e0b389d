# packaging.cmake -- what `cpack` makes: a .deb on Linux, a zip on Windows
set(CPACK_PACKAGE_NAME vorelk)
set(CPACK_PACKAGE_VENDOR "vorelk developers")
set(CPACK_PACKAGE_CONTACT "vorelk developers <vorelk@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CRC calculator for data-link generator polynomials")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "One window where a message, typed as binary digits or as text, is\n"
       "divided by one of six generator polynomials used by data-link protocols\n"
       "(CCITT V41, CRC 16, CRC 12, ARPA, Ethernet, CAN); the remainder is shown\n"
       "in binary, grouped by four.")
set(CPACK_STRIP_FILES ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "vorelk-${PROJECT_VERSION}-win32")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  install(FILES "${PROJECT_SOURCE_DIR}/app/LISEZMOI.txt" DESTINATION .)
  # The licence asks that its notice go with every copy; the zip has no other
  # place for it. Line ends and name are Windows' own, as LISEZMOI.txt's.
  configure_file("${PROJECT_SOURCE_DIR}/LICENSE" LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/LICENSE.txt" DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Run-time needs are read off the program's own libraries, not listed by hand;
  # the Arial-metric face keeps the captions inside their boxes.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
  # The licence goes in as Debian wants it: app/copyright, installed beside the
  # changelog, carries LICENSE's text (a second copy would be an extra licence file).
endif()

include(CPack)
