# CPack: a Debian package (dependencies read from the shared libraries the binaries link, by
# dpkg-shlibdeps) and a .tar.gz of the same layout.  `cpack` in the build folder makes both.
set(CPACK_PACKAGE_NAME portivo)
set(CPACK_PACKAGE_VENDOR "The Portivo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Idle-arcade game about a seaport")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer a dock worker, unload ships, load trucks, collect money and grow the harbour pier by pier.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/portivo/portivo")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME portivo-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Portivo developers")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The GL driver is loaded at run time, not linked: without Mesa there is only --headless.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl-mesa0")

include(CPack)
