# Shell completions for duplicate-finder-cli, where each shell looks for the
# completions that packages bring.
install(FILES completions/duplicate-finder-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME duplicate-finder-cli)
install(FILES completions/_duplicate-finder-cli
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completions/duplicate-finder-cli.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
