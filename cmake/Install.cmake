# What `cmake --install` lays out under the prefix, in three components
# that CPack turns into three Debian packages:
#
#   client  games/bricklore (the launcher), libexec/bricklore/bricklore
#           (the game), desktop entry, AppStream file, icons, man page
#   common  share/bricklore: the read-only game data and shipped settings,
#           used by the game and the server alike
#   server  bin/bricklore-server, its systemd unit and configuration, and
#           the operator's data tools (bricklore-data signs and checks the
#           deployed data, bricklore-resim replays a reported robbery)
#
# The build folder's run/ layout (play from the build) is unchanged.
find_package(Python3 COMPONENTS Interpreter REQUIRED)

set(BRICKLORE_APP_ID org.bricklore.Bricklore)
set(BRICKLORE_WEB_URL "https://bricklore.org" CACHE STRING
    "The project's web site: AppStream homepage; screenshots are published under <url>/screenshots/")
set(BRICKLORE_CONTACT_EMAIL "maintainers@bricklore.org" CACHE STRING
    "Maintainer address of the packages")
# Debian keeps games in /usr/games (on every user's PATH); an install into
# a home folder may want bin instead.
set(BRICKLORE_INSTALL_GAMESDIR games CACHE STRING
    "Where the bricklore launcher goes, relative to the prefix")
set(PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(STAGE_DIR ${CMAKE_BINARY_DIR}/install-files)
set(SCREENSHOT_URL "${BRICKLORE_WEB_URL}/screenshots/login.png")

set(FULL_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
set(FULL_GAMESDIR ${CMAKE_INSTALL_PREFIX}/${BRICKLORE_INSTALL_GAMESDIR})
set(FULL_DATADIR ${CMAKE_INSTALL_FULL_DATADIR})
set(FULL_LIBEXECDIR ${CMAKE_INSTALL_FULL_LIBEXECDIR})

# The launcher finds the data and the game from where it lies, so the tree
# works under any prefix and inside a DESTDIR.
file(RELATIVE_PATH LAUNCHER_DATA_REL ${FULL_GAMESDIR} ${CMAKE_INSTALL_FULL_DATADIR}/bricklore)
file(RELATIVE_PATH LAUNCHER_GAME_REL ${FULL_GAMESDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/bricklore/bricklore)

# /etc for a /usr prefix, <prefix>/etc otherwise (GNUInstallDirs' rule).
set(SERVER_CONFDIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/bricklore-server)
if(CMAKE_INSTALL_FULL_SYSCONFDIR STREQUAL "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}")
  set(SERVER_CONFDIR_DEST ${CMAKE_INSTALL_SYSCONFDIR}/bricklore-server)
else()
  set(SERVER_CONFDIR_DEST ${SERVER_CONFDIR})
endif()
# systemd gives the service its state folder here (StateDirectory=).
set(SERVER_STATEDIR /var/lib/bricklore-server)
set(SYSTEMD_UNITDIR lib/systemd/system)

# The ticket scheme's version is a constant of the game; the installed
# server configuration names the same value.
file(STRINGS ${PROJECT_SOURCE_DIR}/gameSource/protocol/ticketHash.h ticket_line
     REGEX "ticketHashVersionNumber = [0-9]+")
string(REGEX REPLACE ".*ticketHashVersionNumber = ([0-9]+).*" "\\1" TICKET_HASH_VERSION
       "${ticket_line}")
if(NOT TICKET_HASH_VERSION MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no ticketHashVersionNumber in gameSource/protocol/ticketHash.h")
endif()

# ---- files made from templates -------------------------------------------
configure_file(${PACKAGING_DIR}/bricklore.in ${STAGE_DIR}/bricklore @ONLY)
configure_file(${PACKAGING_DIR}/${BRICKLORE_APP_ID}.desktop.in
               ${STAGE_DIR}/${BRICKLORE_APP_ID}.desktop @ONLY)
configure_file(${PACKAGING_DIR}/${BRICKLORE_APP_ID}.metainfo.xml
               ${STAGE_DIR}/${BRICKLORE_APP_ID}.metainfo.xml @ONLY)
configure_file(${PACKAGING_DIR}/server/bricklore-server.service.in
               ${STAGE_DIR}/bricklore-server.service @ONLY)
configure_file(${PACKAGING_DIR}/server/server.conf.in ${STAGE_DIR}/server.conf @ONLY)
configure_file(${PACKAGING_DIR}/debian/changelog ${STAGE_DIR}/changelog @ONLY)

# Man pages and the changelog are installed compressed, without name or
# time stamp in the gzip header, so two builds give the same bytes.
set(MAN_PAGES bricklore.6 bricklore-data.1 bricklore-resim.1 bricklore-server.8)
set(compressed)
foreach(page ${MAN_PAGES} changelog)
  if(page STREQUAL "changelog")
    set(plain ${STAGE_DIR}/changelog)
  else()
    configure_file(${PACKAGING_DIR}/man/${page} ${STAGE_DIR}/man/${page} @ONLY)
    set(plain ${STAGE_DIR}/man/${page})
  endif()
  add_custom_command(OUTPUT ${plain}.gz
    COMMAND gzip -9 -n -c ${plain} > ${plain}.gz
    DEPENDS ${plain}
    VERBATIM)
  list(APPEND compressed ${plain}.gz)
endforeach()

# The icon in every size, drawn by the art tool from its one picture.
set(ICON_SIZES 16 32 48 64 128 256 512)
set(icon_files)
foreach(size ${ICON_SIZES})
  list(APPEND icon_files ${STAGE_DIR}/icons/hicolor/${size}x${size}/apps/${BRICKLORE_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/art/icon.py
          --out ${STAGE_DIR}/icons --name ${BRICKLORE_APP_ID} > /dev/null
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/art/icon.py ${PROJECT_SOURCE_DIR}/tools/art/palette.py
          ${PROJECT_SOURCE_DIR}/tools/art/pixels.py
  COMMENT "Drawing the desktop icons"
  VERBATIM)

add_custom_target(install_files ALL DEPENDS ${compressed} ${icon_files})

# ---- client ----------------------------------------------------------------
if(TARGET bricklore)
  install(TARGETS bricklore RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/bricklore
          COMPONENT client)
endif()
install(PROGRAMS ${STAGE_DIR}/bricklore DESTINATION ${BRICKLORE_INSTALL_GAMESDIR}
        COMPONENT client)
install(FILES ${STAGE_DIR}/${BRICKLORE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
install(FILES ${STAGE_DIR}/${BRICKLORE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT client)
install(DIRECTORY ${STAGE_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        COMPONENT client)
install(FILES ${STAGE_DIR}/man/bricklore.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
        COMPONENT client)

# ---- common: the shared read-only data -------------------------------------
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/gameElements ${PROJECT_SOURCE_DIR}/data/graphics
                  ${PROJECT_SOURCE_DIR}/data/languages
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bricklore COMPONENT common
        PATTERN ".keep" EXCLUDE
        PATTERN "CONTENT.md" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/data/prices.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bricklore COMPONENT common)
# The deployment's settings; the launcher copies them owner-only into each
# player's folder.
file(GLOB shipped_settings ${PROJECT_SOURCE_DIR}/config/settings/*.ini)
install(FILES ${shipped_settings}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bricklore/settings COMPONENT common)

# ---- server ----------------------------------------------------------------
if(TARGET bricklore-server)
  install(TARGETS bricklore-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT server)
endif()
foreach(tool bricklore-data bricklore-resim)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  endif()
endforeach()
install(FILES ${STAGE_DIR}/man/bricklore-data.1.gz ${STAGE_DIR}/man/bricklore-resim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
install(FILES ${STAGE_DIR}/bricklore-server.service DESTINATION ${SYSTEMD_UNITDIR}
        COMPONENT server)
install(FILES ${STAGE_DIR}/server.conf DESTINATION ${SERVER_CONFDIR_DEST} COMPONENT server)
# Owner-only here; the package's postinst lets the service's group read it.
install(FILES ${PROJECT_SOURCE_DIR}/config/settings/sharedServerSecret.ini
        DESTINATION ${SERVER_CONFDIR_DEST} COMPONENT server
        PERMISSIONS OWNER_READ OWNER_WRITE)
install(FILES ${STAGE_DIR}/man/bricklore-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
        COMPONENT server)
# The secret is owner-only on purpose (see postinst); lintian is told so.
install(FILES ${PACKAGING_DIR}/debian/server/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME bricklore-server
        COMPONENT server)

# ---- documentation, one folder per package ---------------------------------
foreach(pair "client;bricklore" "common;bricklore-common" "server;bricklore-server")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${PACKAGING_DIR}/debian/copyright ${STAGE_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bricklore
        COMPONENT client)
install(FILES ${PROJECT_SOURCE_DIR}/server/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bricklore-server COMPONENT server)
