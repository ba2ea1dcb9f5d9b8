# Bettet eine Datei als Bytefeld ein: erzeugt eine .cpp mit
#   extern const unsigned char SYMBOL[]; extern const unsigned long long SYMBOL_groesse;
# Laeuft auf dem Bauenden, daher fuer beide Zielplattformen gleich.
function(kranich_einbetten ziel datei symbol)
  set(aus ${CMAKE_CURRENT_BINARY_DIR}/eingebettet/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${aus}
    COMMAND ${CMAKE_COMMAND} -DEINGABE=${datei} -DAUSGABE=${aus} -DSYMBOL=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/einbetten_schreiben.cmake
    DEPENDS ${datei} ${CMAKE_SOURCE_DIR}/cmake/einbetten_schreiben.cmake
    COMMENT "Einbetten: ${symbol}"
    VERBATIM)
  target_sources(${ziel} PRIVATE ${aus})
endfunction()
