file(READ ${EINGABE} inhalt HEX)
string(LENGTH "${inhalt}" laenge)
math(EXPR bytes "${laenge} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," werte "${inhalt}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" werte "${werte}")
file(WRITE ${AUSGABE} "// Erzeugt aus ${EINGABE}\n"
  "extern const unsigned char ${SYMBOL}[];\n"
  "extern const unsigned long long ${SYMBOL}_groesse;\n"
  "alignas(4) const unsigned char ${SYMBOL}[] = {\n${werte}0};\n"
  "const unsigned long long ${SYMBOL}_groesse = ${bytes};\n")
