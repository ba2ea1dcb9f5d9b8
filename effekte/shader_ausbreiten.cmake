# Loest '#include "datei"' in einem Shader auf (auch verschachtelt), damit D3DCompile
# einen Text fuer sich bekommt. Aufruf: cmake -DEINGABE=... -DAUSGABE=... -P
# Nur Zeichenkettenoperationen: als Liste behandelt, zerfiele HLSL an jedem ';'.
function(ausbreiten datei tiefe ergebnis)
  if(tiefe GREATER 8)
    message(FATAL_ERROR "Einbindungen zu tief verschachtelt: ${datei}")
  endif()
  get_filename_component(ordner "${datei}" DIRECTORY)
  file(READ "${datei}" text)
  while(text MATCHES "#[ \t]*include[ \t]+\"([^\"]+)\"")
    set(anweisung "${CMAKE_MATCH_0}")
    math(EXPR naechste "${tiefe} + 1")
    ausbreiten("${ordner}/${CMAKE_MATCH_1}" ${naechste} eingefuegt)
    string(REPLACE "${anweisung}" "${eingefuegt}" text "${text}")
  endwhile()
  set(${ergebnis} "${text}" PARENT_SCOPE)
endfunction()

ausbreiten("${EINGABE}" 0 text)
file(WRITE "${AUSGABE}" "${text}")
