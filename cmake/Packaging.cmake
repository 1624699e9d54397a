# CPack: one .deb per install component (see cmake/Install.cmake).
#
#   cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release \
#         -DCMAKE_INSTALL_PREFIX=/usr -DBRICKLORE_TESTS=OFF
#   cmake --build build/package
#   (cd build/package && cpack)
#
# scripts/package.sh does exactly that.  The library dependencies come from
# dpkg-shlibdeps, so they carry Debian's package names and versions.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bricklore)
set(CPACK_PACKAGE_VENDOR "The Bricklore developers")
set(CPACK_PACKAGE_CONTACT "The Bricklore developers <${BRICKLORE_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client common server)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BRICKLORE_WEB_URL})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(common_dep "bricklore-common (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME bricklore)
# SDL opens the GL library at run time, so no library link names it.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "${common_dep}, libgl1")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION
"online turn-based house-defence and burglary game
Bricklore is an online, turn-based game: every player owns a house on a
tile grid (walls, doors, traps, wiring, pets, the family and a vault),
edits it, proves by a test robbery that the vault can be reached, robs the
houses of other players one tile per move and watches the tapes of every
robbery of the own house, with generated music.

This package holds the game and its launcher.")

set(CPACK_DEBIAN_COMMON_PACKAGE_NAME bricklore-common)
set(CPACK_DEBIAN_COMMON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_COMMON_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_COMMON_DESCRIPTION
"game data of Bricklore
The pictures, house objects, tools, paintings, transition rules, language
texts and shipped settings that the Bricklore game and its server share.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME bricklore-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${common_dep}, adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
"game server and reflector for Bricklore
The HTTP server that the Bricklore game talks to: accounts, houses,
robberies, auctions and their replays, in one SQLite database.  It runs as
a systemd service under its own user, with its state in
/var/lib/bricklore-server.

The package also holds the operator's data tools: bricklore-data signs and
checks the game data, bricklore-resim replays a reported robbery.")
# dpkg wants the control member named exactly "conffiles".
set(server_control ${CMAKE_BINARY_DIR}/install-files/server-control)
file(WRITE ${server_control}/conffiles
     "${SERVER_CONFDIR}/server.conf\n${SERVER_CONFDIR}/sharedServerSecret.ini\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/server/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/server/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/server/postrm
    ${server_control}/conffiles)

include(CPack)
