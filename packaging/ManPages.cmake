# Man pages: written in scdoc under packaging/man, turned into roff in the
# build tree (packaging/man/NAME.1, readable with `man -l`) and installed
# gzipped to share/man/man1. The pages name installed paths, so @PREFIX@ in a
# page becomes the install prefix.
find_program(BRX_SCDOC scdoc)
find_program(BRX_GZIP gzip)
if(NOT BRX_SCDOC OR NOT BRX_GZIP)
  message(WARNING "scdoc or gzip not found: the man pages are not built (Debian packages scdoc, gzip)")
  return()
endif()

set(BRX_MAN_PAGES duplicate-finder duplicate-finder-cli duplicate-finder-shell)
set(BRX_MAN_OUT ${CMAKE_CURRENT_BINARY_DIR}/man)
set(BRX_MAN_OUTPUTS)
foreach(page ${BRX_MAN_PAGES})
  set(PREFIX ${CMAKE_INSTALL_PREFIX})
  configure_file(man/${page}.1.scd ${BRX_MAN_OUT}/${page}.1.scd @ONLY)
  add_custom_command(OUTPUT ${BRX_MAN_OUT}/${page}.1 ${BRX_MAN_OUT}/${page}.1.gz
    COMMAND sh -c "\"$1\" < \"$2\" > \"$3\" && \"$4\" -9 -n -c \"$3\" > \"$3.gz\""
      sh ${BRX_SCDOC} ${BRX_MAN_OUT}/${page}.1.scd ${BRX_MAN_OUT}/${page}.1 ${BRX_GZIP}
    DEPENDS ${BRX_MAN_OUT}/${page}.1.scd
    COMMENT "Writing the man page ${page}(1)"
    VERBATIM)
  list(APPEND BRX_MAN_OUTPUTS ${BRX_MAN_OUT}/${page}.1 ${BRX_MAN_OUT}/${page}.1.gz)
  install(FILES ${BRX_MAN_OUT}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(brx_man_pages ALL DEPENDS ${BRX_MAN_OUTPUTS})
