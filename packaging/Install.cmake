# Where `cmake --install` and the Debian package put things, and how a program joins them.
include(GNUInstallDirs)

# The project's shared libraries are private to its programs: their own folder under the
# multiarch library folder, found through RPATH.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(ORVEK_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/orvek)
else()
  set(ORVEK_INSTALL_LIBDIR lib/orvek)
endif()
set(ORVEK_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/orvek)
file(RELATIVE_PATH ORVEK_LIBDIR_FROM_BINDIR /${CMAKE_INSTALL_BINDIR} /${ORVEK_INSTALL_LIBDIR})
# Libraries find each other beside themselves; programs override this below.
set(CMAKE_INSTALL_RPATH "$ORIGIN")

set(ORVEK_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# Debian keeps man pages and changelogs compressed, without a time stamp, so packages build
# reproducibly. Done as the tree is configured, so that installing needs no build step.
function(orvek_gzip file)
  execute_process(COMMAND gzip -9n -c ${file} OUTPUT_FILE ${file}.gz COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Installs a program in bin/ with the project's version and its man page
# (packaging/man/<program>.1.in). Usage: orvek_install_program(target)
function(orvek_install_program target)
  target_compile_definitions(${target} PRIVATE
    ORVEK_VERSION="${PROJECT_VERSION}"
    ORVEK_LIBDIR_FROM_BINDIR="${ORVEK_LIBDIR_FROM_BINDIR}")
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${ORVEK_LIBDIR_FROM_BINDIR}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY ORVEK_INSTALLED_PROGRAMS ${target})
  set(_page ${ORVEK_PACKAGING_DIR}/man/${target}.1.in)
  if(NOT EXISTS ${_page})
    message(AUTHOR_WARNING "${target} has no man page: write ${_page}")
    return()
  endif()
  set(_out ${CMAKE_BINARY_DIR}/man/${target}.1)
  configure_file(${_page} ${_out} @ONLY)
  orvek_gzip(${_out})
  install(FILES ${_out}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
